/*
 * Turns the catalogue of protocol codes into HTML tables for addresses, commands, replies and
 * sample frames. The rows come from an included list and their descriptions from a table kept by
 * hand; the two are joined by kind and code when a table is built. The small helpers produce cells
 * and texts, and the public functions string them together into one complete table per call.
 * Nothing is cached or changed, so the functions can be called in any order and for either
 * language.
 */
#include "editor/dialogs/CommandCatalogue.h"

#include "protocol/FrameExamples.h"
#include "protocol/LCmd.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace kv90 {

namespace {

// The included list supplies the initialisers. Its order is what the reader sees in the address
// and reply tables; only the command table sorts its rows.
constexpr CatalogueRow kRows[] = {
#include "CommandCatalogue.inc"
};

// What a code is for. Keyed by the code's constant, so a renamed or removed constant fails
// to build here; a new one without a line shows its name.
struct Purpose {
    // Part of the key, so a request and a reply that share a code keep separate descriptions.
    CatalogueKind kind;
    uint8_t code;
    // Written as name:bytes with | between fields, such as "channel:1|on:1". Only requests use it;
    // the other kinds take their fields from the catalogue row, which is why it is empty for them.
    const char* args; // a plain request's argument bytes, as the fields of a class
    // UTF-8, like the Chinese text, and put into the page unescaped, so a < or & in either one has
    // to be written as an HTML entity.
    const char* en;
    const char* zh;
};

using K = CatalogueKind;
// The order is for the reader only. If two entries had the same kind and code, the first would be
// used.
const Purpose kPurposes[] = {
    {K::Address, Address::Editor, "", "the editor: source of every frame it sends",
     "编辑软件：其发出的每一帧的源地址"},
    {K::Address, Address::Box, "", "the box: every parameter command goes here",
     "机器：所有参数命令的目标地址"},
    {K::Address, Address::NetworkModule, "", "the box's network module (its IP address)",
     "机器的网络模块（其 IP 地址）"},
    {K::Address, Address::Broadcast, "", "every box (the release after a failed identification)",
     "所有机器（识别失败后的释放命令）"},

    {K::Request, Cmd::Poll, "", "poll after a transfer", "传输结束后的查询"},
    {K::Request, Cmd::Presence, "", "presence query, the first frame on a new link",
     "在线查询，连接后的第一帧"},
    {K::Request, Cmd::Release, "", "release (to address 255)", "释放（发往地址 255）"},
    {K::Request, Cmd::Status, "", "status request, also the keep-alive",
     "状态请求，也用于保持连接"},
    {K::Request, Cmd::CurrentPreset, "", "asks for the current preset number", "查询当前预设编号"},
    {K::Request, Cmd::RecallPreset, "preset:1", "recall a preset: 0 F01, 1..16 U01..U16",
     "调用预设：0 为 F01，1..16 为 U01..U16"},
    {K::Request, Cmd::StorePreset, "preset:1", "store the current settings as U01..U16 (1..16)",
     "将当前设置存储为 U01..U16（1..16）"},
    {K::Request, Cmd::PresetTable, "", "asks which user presets are stored",
     "查询已存储的用户预设"},
    {K::Request, Cmd::FactoryDefault, "", "return to the factory state", "恢复出厂设置"},
    {K::Request, Cmd::SelectPreset, "preset:1", "select preset 1..17 for reading its blocks",
     "选择要读取的预设 1..17"},
    {K::Request, Cmd::ReadParamBlock, "block:1", "one block (0..31) of the current parameters",
     "读取当前参数的一个数据块（0..31）"},
    {K::Request, Cmd::ReadPresetBlock, "block:1", "one block (0..31) of the selected preset",
     "读取所选预设的一个数据块（0..31）"},
    {K::Request, Cmd::PresetName, "index:1", "asks for the name of preset U01..U16 (0..15)",
     "查询预设 U01..U16 的名称（0..15）"},
    {K::Request, Cmd::LockStatus, "", "asks whether the operation lock is on", "查询操作锁定状态"},
    {K::Request, Cmd::Levels, "", "asks for the level meters", "查询电平表"},
    {K::Request, Cmd::HiMode, "hiMode:1", "output set", "输出模式"},
    {K::Request, Cmd::MicEqBypass, "bypass:1", "microphone EQ bypass", "话筒均衡旁通"},
    {K::Request, Cmd::MicRouting, "kind:1", "microphone routing (copy and link)",
     "话筒路由（复制与联动）"},
    {K::Request, Cmd::EchoStereo, "stereo:1", "echo mono or stereo", "回声单声道或立体声"},
    {K::Request, Cmd::EchoType, "type:1", "echo mode", "回声模式"},
    {K::Request, Cmd::ChannelEqBypass, "channel:1|on:1", "whole-channel EQ bypass",
     "整个通道的均衡旁通"},
    {K::Request, Cmd::Identification, "", "asks for the identification text", "查询识别文字"},
    {K::Request, Cmd::MemoryMode, "mode:1", "power-on memory mode: 0 Memorize, 1 Forget, 2 U01",
     "开机记忆模式：0 断电记忆，1 断电不记忆，2 默认 U01"},
    {K::Request, Cmd::ModuleIp, "", "asks the network module for its IP address (to 253)",
     "查询网络模块的 IP 地址（发往 253）"},
    {K::Request, Cmd::SetModuleIp, "octet1:1|octet2:1|octet3:1|octet4:1",
     "sets the network module's IP address (to 253)", "设置网络模块的 IP 地址（发往 253）"},

    {K::Command, Code::McuReset, "", "restarts the box", "重新启动机器"},
    {K::Command, Code::DspThousand, "", "direct DSP write in thousandths",
     "直接写入 DSP（千分之一单位）"},
    {K::Command, Code::ReadEeprom, "", "reads EEPROM bytes", "读取 EEPROM"},
    {K::Command, Code::WriteEeprom, "", "writes EEPROM bytes (count below 128)",
     "写入 EEPROM（少于 128 字节）"},
    {K::Command, Code::WriteDspDir, "", "direct DSP write", "直接写入 DSP"},
    {K::Command, Code::Download, "", "one block of a preset record (block number first)",
     "预设记录的一个数据块（块号在前）"},
    {K::Command, Code::PresetName, "", "the preset name before a store", "存储前的预设名称"},
    {K::Command, Code::InSel, "", "music input: 0 Auto, 1 VOD, 2 BGM, 3 optical, 4 coaxial",
     "音乐输入：0 自动，1 VOD，2 BGM，3 光纤，4 同轴"},
    {K::Command, Code::PassSubmit, "", "unlock attempt", "解锁尝试"},
    {K::Command, Code::SetLock, "", "sets the lock password and locks the box",
     "设置锁定密码并锁定机器"},
    {K::Command, Code::Comp, "", "compressor of an output (channel 3..6)",
     "输出压缩器（通道 3..6）"},
    {K::Command, Code::LowPass, "", "high cut (low-pass) filter", "高切（低通）滤波器"},
    {K::Command, Code::HighPass, "", "low cut (high-pass) filter; slope 0 switches it off",
     "低切（高通）滤波器；斜率 0 为关闭"},
    {K::Command, Code::Peq, "", "one equaliser band", "一个均衡频段"},
    {K::Command, Code::Gain, "", "channel gain", "通道增益"},
    {K::Command, Code::Mute, "", "mutes; code 13 is the all-mute", "静音；代码 13 为全部静音"},
    {K::Command, Code::Polarity, "", "polarity", "相位"},
    {K::Command, Code::Limit, "", "volume caps", "音量限制"},
    {K::Command, Code::Delay, "", "output delays in 1/48 ms", "输出延时（1/48 毫秒）"},
    {K::Command, Code::WorkMode, "",
     "test signal: 0 analog input, 1 pink noise, 2 white noise, 3 sine",
     "测试信号：0 模拟输入，1 粉红噪声，2 白噪声，3 正弦波"},
    {K::Command, Code::Echo, "", "echo, left or mono side", "回声（左声道或单声道）"},
    {K::Command, Code::Rvb, "", "reverb level", "混响电平"},
    {K::Command, Code::Agc, "", "subwoofer AGC", "超低音自动增益控制"},
    {K::Command, Code::KeyShift, "", "music key shift", "音乐变调"},
    {K::Command, Code::Bal, "", "output mix (0 mic, 1 music, 2 echo, 3 reverb)",
     "输出混音（0 话筒，1 音乐，2 回声，3 混响）"},
    {K::Command, Code::AutoMute, "", "noise gate", "噪声门"},
    {K::Command, Code::Echo2, "", "echo, right side", "回声（右声道）"},
    {K::Command, Code::EchoFbEq, "", "echo feedback filters", "回声回授滤波器"},
    {K::Command, Code::RvbPreDelay, "", "reverb pre-delay", "混响预延时"},
    {K::Command, Code::RvbTime, "", "reverb time", "混响时间"},
    {K::Command, Code::VolPercent, "", "master volumes (0 mic, 7 effect)",
     "主音量（0 话筒，7 效果）"},
    {K::Command, Code::Fbt, "", "feedback suppression", "反馈抑制"},
    {K::Command, Code::RvbStereo, "", "reverb space", "混响空间"},
    {K::Command, Code::RvbExciter, "", "reverb exciter", "混响激励"},
    {K::Command, Code::RvbReflect, "", "reverb reflection", "混响反射"},
    {K::Command, Code::PreGain, "", "music pre-gains (0 DVD, 1 BGM)",
     "音乐前级增益（0 DVD，1 BGM）"},
    {K::Command, Code::Bbe, "", "music BBE mode: 0 off, 1 on, 2 auto",
     "音乐 BBE 模式：0 关，1 开，2 自动"},
    {K::Command, Code::MicExciter, "", "microphone exciter on or off", "话筒激励器开关"},
    {K::Command, Code::BbeXover, "", "exciter and BBE bands", "激励器与 BBE 频段"},

    {K::Reply, Reply::Ack, "", "acknowledge of the last command", "对上一条命令的确认"},
    {K::Reply, Reply::Presence, "", "answer to the presence query", "在线查询的应答"},
    {K::Reply, Reply::CurrentPreset, "", "byte 0: the current preset number",
     "字节 0：当前预设编号"},
    {K::Reply, Reply::Eeprom, "", "the EEPROM bytes read", "读出的 EEPROM 数据"},
    {K::Reply, Reply::PresetTable, "", "bytes 0..15: 255 for each stored preset U01..U16",
     "字节 0..15：U01..U16 已存储时为 255"},
    {K::Reply, Reply::ParamBlock, "", "block number, then 50 bytes of the current parameters",
     "块号，随后为当前参数的 50 个字节"},
    {K::Reply, Reply::DownloadBlock, "", "the number of the block just written", "刚写入的块号"},
    {K::Reply, Reply::PresetBlock, "", "block number, then the selected preset's bytes",
     "块号，随后为所选预设的数据"},
    {K::Reply, Reply::PresetName, "", "index, then the 7 characters of the name",
     "序号，随后为名称的 7 个字符"},
    {K::Reply, Reply::LockStatus, "", "byte 5: lock on when not 0", "字节 5：不为 0 表示已锁定"},
    {K::Reply, Reply::PassResult, "", "when byte 0 is 0, byte 1: 0 wrong password, 1 accepted",
     "字节 0 为 0 时，字节 1：0 密码错误，1 已接受"},
    {K::Reply, Reply::Levels, "", "levels, compressor activity, input flags",
     "电平、压缩指示、输入信号标志"},
    {K::Reply, Reply::CompLeds, "", "compressor activity, bit i for output i + 1",
     "压缩指示，第 i 位对应输出 i + 1"},
    {K::Reply, Reply::InputFlags, "", "music input signal flags", "音乐输入信号标志"},
    {K::Reply, Reply::Identification, "", "the identification text", "识别文字"},
    {K::Reply, Reply::ModuleIp, "", "the network module's IP address, dotted order",
     "网络模块的 IP 地址（按点分顺序）"},
};

// A plain search through the table that returns null when no entry matches, so callers need a
// fallback. The pointer refers to the static table and stays valid for the whole run.
const Purpose* PurposeOf(const CatalogueRow& row) {
    for (const Purpose& p : kPurposes)
        if (p.kind == row.kind && p.code == row.code) return &p;
    return nullptr;
}

// "RecallPreset" -> "Recall preset" for a code without a line of its own.
QString Words(const char* name) {
    QString out;
    for (const char* c = name; *c; ++c) {
        // The first letter gets no space before it, and later capitals get one and are lowered. A
        // run of capitals is therefore split: "SetIP" would become "Set i p". Only A to Z count as
        // capitals.
        if (c != name && *c >= 'A' && *c <= 'Z') out += ' ';
        const QChar ch = QChar::fromLatin1(*c);
        out += c == name ? ch : ch.toLower();
    }
    return out;
}

QString FieldsText(const QString& fields) {
    QStringList out;
    // Empty parts are skipped, so an empty list gives an empty text, which the command table tests
    // for. "channel:1|on:1" becomes "channel[1] on[1]".
    for (const QString& f : fields.split('|', Qt::SkipEmptyParts)) {
        // The last colon separates name and size, so a name may contain one itself. A field needs
        // at least one colon, since the split relies on it.
        const qsizetype colon = f.lastIndexOf(':');
        // Only the name is escaped; the size goes in as it stands and is expected to be a number.
        // Both are filled in by one call, so a percent sign in the name is not taken for a
        // placeholder.
        out << QString("%1[%2]").arg(f.left(colon).toHtmlEscaped(), f.mid(colon + 1));
    }
    return out.join(' ');
}

// The text is taken as finished HTML, which lets callers pass tags such as <code>; plain text must
// be escaped before it gets here. Without an alignment the cell carries no attribute.
QString Cell(const QString& text, const char* align = nullptr) {
    if (!align) return "<td>" + text + "</td>";
    return QString("<td align=\"%1\">%2</td>").arg(QLatin1String(align), text);
}

// Titles also go in unescaped. The caller must give as many as its rows have cells, or the columns
// no longer line up.
QString TableHeader(const QStringList& titles) {
    QString h = "<tr>";
    for (const QString& t : titles)
        h += "<th>" + t + "</th>";
    return h + "</tr>";
}

QString Meaning(const CatalogueRow& row, bool chinese) {
    const Purpose* p = PurposeOf(row);
    // The fallback is built from the constant's name, so it is in English in the Chinese table
    // too.
    if (!p) return Words(row.name);
    return QString::fromUtf8(chinese ? p->zh : p->en);
}

// Two upper-case digits per byte, padded with a zero and separated by spaces: the bytes 10 and 255
// give "0A FF". No bytes give an empty text.
QString Hex(const Bytes& bytes) {
    QStringList out;
    for (uint8_t b : bytes)
        out << QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return out.join(' ');
}

} // namespace

// The span refers to the static array, so callers may keep it without copying the rows.
std::span<const CatalogueRow> CommandCatalogueRows() {
    return kRows;
}

QString PayloadText(const CatalogueRow& row) {
    // A request's arguments are known only from the description table, so one without an entry
    // there has an empty payload. Other kinds use the fields recorded in their own row.
    if (row.kind == CatalogueKind::Request) {
        const Purpose* p = PurposeOf(row);
        return p ? FieldsText(p->args) : QString();
    }
    return FieldsText(row.fields);
}

QString AddressTableHtml(bool chinese) {
    QString html = "<table class=\"grid\">" + TableHeader(chinese ? QStringList{"地址", "含义"}
                                                             : QStringList{"Address", "Meaning"});
    // Addresses keep the catalogue's order and are shown in decimal only.
    for (const CatalogueRow& r : kRows)
        if (r.kind == CatalogueKind::Address)
            html += "<tr>" + Cell(QString::number(r.code), "right") + Cell(Meaning(r, chinese)) +
                    "</tr>";
    return html + "</table>";
}

QString CommandTableHtml(bool chinese) {
    // Collects pointers instead of rows, so sorting moves no row and leaves the catalogue's own
    // order alone for the other tables. They point into static data and outlive this function.
    std::vector<const CatalogueRow*> rows;
    for (const CatalogueRow& r : kRows)
        if (r.kind == CatalogueKind::Request || r.kind == CatalogueKind::Command)
            rows.push_back(&r);
    // Requests and commands are mixed into one sequence by code. The stable sort keeps rows with
    // equal codes in catalogue order, so the output is the same from run to run: codes 9, 3, 3
    // become 3, 3, 9 with the two 3s in their old order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto* a, const auto* b) { return a->code < b->code; });
    QString html =
        "<table class=\"grid\">" +
        TableHeader(chinese ? QStringList{"代码", "十六进制", "消息类", "数据（字节数）", "用途"}
                       : QStringList{"Code", "Hex", "Class", "Payload [bytes]", "What it does"});
    for (const CatalogueRow* r : rows) {
        // An empty payload is shown as a dash, so a command without arguments does not look like a
        // gap in the table.
        const QString payload = PayloadText(*r);
        // The code appears in decimal and as two hexadecimal digits, so 26 is followed by 1A. The
        // five cells must stay in the order of the headings above.
        html += "<tr>" + Cell(QString::number(r->code), "right") +
                Cell(QString("%1").arg(r->code, 2, 16, QChar('0')).toUpper(), "right") +
                Cell(QString("<code>%1</code>").arg(r->klass)) +
                Cell(payload.isEmpty() ? QString("&ndash;") : "<code>" + payload + "</code>") +
                Cell(Meaning(*r, chinese)) + "</tr>";
    }
    return html + "</table>";
}

QString ReplyTableHtml(bool chinese) {
    QString html =
        "<table class=\"grid\">" + TableHeader(chinese ? QStringList{"代码", "十六进制", "内容"}
                                                  : QStringList{"Code", "Hex", "What it carries"});
    // Replies stay in catalogue order. They have no payload column, as their descriptions say
    // which byte holds what.
    for (const CatalogueRow& r : kRows)
        if (r.kind == CatalogueKind::Reply)
            html += "<tr>" + Cell(QString::number(r.code), "right") +
                    Cell(QString("%1").arg(r.code, 2, 16, QChar('0')).toUpper(), "right") +
                    Cell(Meaning(r, chinese)) + "</tr>";
    return html + "</table>";
}

QString FrameExamplesHtml(bool chinese) {
    QString html = "<table class=\"grid\">" +
                   TableHeader(chinese ? QStringList{"命令", "帧"} : QStringList{"Command", "Frame"});
    // The sample bytes come from FrameExamples() and are only formatted here, so a changed sample
    // shows up without an edit to this table. Its two texts are inserted unescaped, like the
    // descriptions.
    for (const FrameExample& e : FrameExamples())
        html += "<tr>" + Cell(QString::fromUtf8(chinese ? e.zh : e.en)) +
                Cell("<code>" + Hex(e.frame) + "</code>") + "</tr>";
    return html + "</table>";
}

} // namespace kv90
