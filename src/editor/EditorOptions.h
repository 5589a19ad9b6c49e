// What the editor's command line chooses (kv90mix-editor's declaration fills it): where the
// scan looks, the start language, and the screenshot run used by installers' documentation
// and the tests.
#pragma once

#include "link/LinkTimings.h"
#include "texts/LanguageTable.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kv90 {

class ChannelFactory;

struct EditorOptions {
    std::optional<uint32_t> linkIp; // --tcp HOST: the address the scan tries
    uint16_t port = 9761;           // --tcp HOST:PORT
    QStringList serialPorts;        // --serial PORT (repeatable): added to the scan
    Language language = Language::ChineseGB;
    QString screenshotDir; // --screenshots DIR
    // --scale F: the window drawn at F device pixels per pixel (as QT_SCALE_FACTOR), for a
    // high-resolution screen or its screenshots.
    std::optional<double> scale;
    // The link's intervals; tests shorten them (no command-line option).
    LinkTimings timings;
    // Where transports come from instead of the real ones (tests: an in-process box).
    ChannelFactory* channels = nullptr;
};

} // namespace kv90
