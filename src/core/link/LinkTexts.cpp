/*
 * Supplies the link's wording from a fixed table of English texts and turns preset numbers into
 * their short list keys. LinkHost::LookupText answers from the same table, so both routes give the
 * same text for a key.
 */
#include "link/LinkTexts.h"

#include "link/LinkHost.h"

#include <cstdio>
#include <map>

namespace kv90 {

std::string EnglishLinkText(const std::string& sid) {
    // Built on the first call and not changed afterwards, so later calls only search it.
    static const std::map<std::string, std::string> kTexts = {
        {"SID_LINK", "Link"},
        {"SID_UNLINK", "UnLink"},
        {"SID_CONNECT", "Connect"},
        {"SID_DISCONNECT", "Disconnect"},
        {"SID_SCAN_USB", "Scan USB"},
        {"SID_SCAN_NET", "Scan Ethernet"},
        {"SID_SCAN", "Scaning"},
        {"SID_NO_DEVICE", "No Device found."},
        {"SID_LINK_BROKEN", "Link Broken"},
        {"SID_CONNECT_IP", "Connecting IP:"},
        {"SID_START_SCAN", "Scaning"},
        {"SID_DEMO", "Demo"},
        {"SID_PROCESS", "Process"},
        {"SID_UPLOAD_PARAMETER", "Upload parameters now , please wait..."},
        {"SID_UPLOAD_PRESET", "Upload preset now , please wait..."},
        {"SID_DOWNLOAD_PRESET", "Download preset now , please wait..."},
        {"SID_STORE_PRESET", "Store preset now , please wait..."},
        {"SID_LOAD_PRESET", "Load preset now , please wait..."},
        {"SID_INFO_ERROR_UNIT", "Unit's Type Error !!"},
        {"SID_INFO_ERROR_VERSION", "Unit's Version Error !!"},
        {"SID_INFO_CON_FIRST", "You Must Connect First !!"},
        {"SID_INFO_NO_SAVE_EXIST", "No Saving Preset Exist !!"},
        {"SID_INFO_ERROR_FILE", "Open File Error !!"},
        {"SID_INFO_ERROR_DOWNLAOD", "Download File Error !!"},
        {"SID_WORK_STATUS", "Working Status"},
        {"SID_MEMORIZE", "Memorize"},
        {"SID_FORGET", "Forget"},
        {"SID_U01", "U01"},
    };
    const auto it = kTexts.find(sid);
    return it == kTexts.end() ? sid : it->second;
}

std::string PresetKeyText(int number) {
    char key[8];
    // The format is chosen by the number: 0 takes the fixed "F01" and leaves the argument unused,
    // while 4 gives "U04" and 16 gives "U16". A number too long for the buffer is cut, not written
    // past its end.
    std::snprintf(key, sizeof key, number == 0 ? "F01" : "U%02d", number);
    return key;
}

std::string LinkHost::LookupText(const std::string& sid) {
    return EnglishLinkText(sid);
}

} // namespace kv90
