// `kv90mix prs ...` and `kv90mix unt ...`: preset and unit files for people and scripts.
#pragma once

#include "model/UnitImage.h"
#include "protocol/Bytes.h"

#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDifferent = 1; // also: the box failed
inline constexpr int kExitUsage = 2;     // bad usage or a bad file

// The image a preset file describes: the default image with the body laid over bytes 1..1565
// (a preset does not carry the whole-channel EQ bypass: it reads 0).
UnitImage ImageOfBody(const Bytes& body);

// Writes "kv90mix: FILE: REASON" and returns the usage exit code.
int FileError(std::ostream& err, const std::string& file, const std::string& reason);

int PresetNew(const std::string& file, std::ostream& out, std::ostream& err);
int PresetShow(const std::string& file, bool json, std::ostream& out, std::ostream& err);
int PresetDiff(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err);
int UnitShow(const std::string& file, bool json, std::ostream& out, std::ostream& err);

// `kv90mix prs ARGS` / `kv90mix unt ARGS` as the command line parses them; args start after
// "prs" / "unt".
int RunPresetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunUnitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv90::cli
