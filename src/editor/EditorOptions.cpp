/*
 * Turns the command line into an EditorOptions, or into the message for the first argument that
 * cannot be used. The loop takes one option per turn, and every option but help also consumes the
 * argument after it as its value. Options that are not given keep the defaults of the struct.
 */
#include "editor/EditorOptions.h"

#include "link/NetworkAddress.h"

namespace kv90 {

const char* EditorUsage() {
    return "usage: kv90mix-editor [--tcp HOST[:PORT]] [--serial PORT]... [--lang zh_CN|zh_TW|en]\n"
           "                      [--screenshots DIR]\n"
           "  --tcp HOST[:PORT]   the box's network address the scan tries (default "
           "192.168.2.1:9761)\n"
           "  --serial PORT       a serial port the scan tries as well (a pseudo-terminal too)\n"
           "  --lang LANG         start language: zh_CN Simplified Chinese (default), zh_TW\n"
           "                      Traditional Chinese, en English\n"
           "  --screenshots DIR   link as usual, then write one PNG of the window per page into\n"
           "                      DIR (page-0-InA.png ... page-8-gain.png) and exit\n"
           "  --help              this text\n";
}

Result<EditorOptions> ParseEditorOptions(const std::vector<std::string>& args) {
    using R = Result<EditorOptions>;
    EditorOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on after help, so a bad argument later in the line still fails.
            o.help = true;
            continue;
        }
        // The name is checked before the value, so a mistyped last option is reported as unknown,
        // not as lacking a value.
        if (a != "--tcp" && a != "--serial" && a != "--lang" && a != "--screenshots")
            return R::Fail("unknown argument '" + a + "'");
        // An empty value counts as none. The ++i below steps over the value, so the loop does not
        // read it as an option.
        if (i + 1 >= args.size() || args[i + 1].empty()) return R::Fail(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--tcp") {
            std::string host = v;
            if (const auto colon = v.rfind(':'); colon != std::string::npos) {
                host = v.substr(0, colon);
                const std::string p = v.substr(colon + 1);
                int port = 0;
                for (char c : p)
                    port = (c >= '0' && c <= '9' && port < 100000) ? port * 10 + (c - '0') : -1;
                // A trailing colon leaves p empty and is refused, as port 0 is. Within 1..65535
                // the cast to uint16_t keeps the value. Without a colon o.port stays as it was,
                // 9761 at first.
                if (p.empty() || port < 1 || port > 65535)
                    return R::Fail("bad port in '" + v + "'");
                o.port = uint16_t(port);
            }
            const auto ip =
                host == "localhost" ? std::optional<uint32_t>(0x7F000001u) : ParseIp(host);
            if (!ip || *ip == 0)
                return R::Fail("bad address '" + host + "' (give a dotted IPv4 address)");
            o.linkIp = *ip;
        } else if (a == "--serial") {
            o.serialPorts << QString::fromStdString(v);
        } else if (a == "--lang") {
            if (v == "zh_CN")
                o.language = Language::ChineseGB;
            else if (v == "zh_TW")
                o.language = Language::ChineseBIG5;
            else if (v == "en")
                o.language = Language::English;
            else
                return R::Fail("unknown language '" + v + "' (zh_CN, zh_TW or en)");
        } else {
            o.screenshotDir = QString::fromStdString(v);
        }
    }
    return o;
}

} // namespace kv90
