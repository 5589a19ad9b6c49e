/*
 * Creates and frees the context object where QObject is complete.
 */
#include "link/LinkOwner.h"

#include <QObject>

namespace kv90 {

LinkOwner::LinkOwner() : context_(std::make_unique<QObject>()) {}

LinkOwner::~LinkOwner() = default;

} // namespace kv90
