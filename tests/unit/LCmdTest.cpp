// Frames on the wire: every example frame the box's protocol documents, and decoding.
#include "protocol/LCmd.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace kv90;

namespace {

// Encoding and decoding of LCmd are checked against bytes written out by hand, with no link or
// simulator involved. The encoding tables compare complete frames, bare payloads, command codes
// and addresses; the decoding tests feed well-formed and damaged runs to the LCmd constructor and
// read back address, code and payload. Hex builds the byte strings for both sides and keeps the
// low byte of each number.
Bytes Hex(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v)
        b.push_back(uint8_t(x));
    return b;
}

// encode is a callable returning bytes, so one table can hold complete frames next to bare
// payloads. It runs when the row is checked, and rows that capture local arrays by reference must
// therefore be run while those arrays exist.
struct FrameCase {
    const char* what;
    std::function<Bytes()> encode;
    Bytes expected;
};

} // namespace

// The length byte counts the code as well as the payload: gain carries three payload bytes, so its
// length is 4. The last byte is the XOR of everything before it, markers included. For gain the
// running value goes 10, 12, 12, 13, 17, 23, 21, 13, 13, 03, 00 in hex, which shows that a check
// byte of zero is a valid result.
TEST(LCmdEncode, DocumentedFramesAreExact) {
    const std::array<uint8_t, 14> name{'K', 'T', 'V', '1', ' ', ' ', ' ', 1, 2, 3, 4, 5, 6, 7};
    // Three rows share these bytes: the download has a count of 2 and takes AA 10, the write of 3
    // takes them all, and the write of 200 takes none although its length byte still says 200.
    const uint8_t eeprom[3] = {0xAA, 0x10, 0x03};
    // Words go out low byte first, so 499, which is 0x01F3, becomes F3 01. The flat band packs 120
    // in the low half and 170 in the high half of one argument, giving 78 00 AA 00. Values are
    // also narrowed: polarity 5 is sent as 1, and an auto mute value of 0x1FF as FF.
    const FrameCase cases[] = {
        {"identification request", [] { return EncodeFrame(CM_MCS_CMD(1, 82), FrameMode::Framed); },
         Hex({0x10, 0x02, 0x00, 0x01, 0x01, 0x52, 0x10, 0x03, 0x53})},
        {"presence query", [] { return EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed); },
         Hex({0x10, 0x02, 0x00, 0x01, 0x01, 0x10, 0x10, 0x03, 0x11})},
        {"gain, check byte 0", [] { return EncodeFrame(CM_MCS_GAIN(1, 2, 50), FrameMode::Framed); },
         Hex({0x10, 0x02, 0x00, 0x01, 0x04, 0x34, 0x02, 0x32, 0x00, 0x10, 0x03, 0x00})},
        {"flat band",
         [] { return EncodeFrame(CM_MCS_PEQ(1, 0, 0, 120 | (170u << 16), 50), FrameMode::Framed); },
         Hex({0x10, 0x02, 0x00, 0x01, 0x09, 0x33, 0x00, 0x00, 0x78, 0x00, 0xAA, 0x00, 0x32, 0x00,
              0x10, 0x03, 0xDA})},
        {"module address",
         [] { return EncodeFrame(CM_MCS_CMD(253, 184, 192, 168, 2, 1), FrameMode::Framed); },
         Hex({0x10, 0x02, 0x00, 0xFD, 0x05, 0xB8, 0xC0, 0xA8, 0x02, 0x01, 0x10, 0x03, 0x2A})},
        {"raw is the payload alone",
         [] { return EncodeFrame(CM_MCS_GAIN(1, 2, 0x1234), FrameMode::Raw); },
         Hex({0x02, 0x34, 0x12})},
        {"unknown mode is empty",
         [] { return EncodeFrame(CM_MCS_GAIN(1, 2, 50), static_cast<FrameMode>(7)); }, Hex({})},
        // Payload layouts whose order is easy to get wrong.
        {"download puts block before record",
         [&] { return CM_MCS_DOWNLOAD(1, 5, 9, 2, eeprom).GetPayload(); }, Hex({9, 5, 0xAA, 0x10})},
        {"short lock password is zero padded", [] { return CM_MCS_SET_LOCK(1, "ab").GetPayload(); },
         Hex({'a', 'b', 0, 0})},
        {"long unlock password keeps four bytes",
         [] { return CM_MCS_PASS_SUBMIT(1, "123456").GetPayload(); }, Hex({0, '1', '2', '3', '4'})},
        {"eeprom write carries its data",
         [&] { return CM_MCS_WRITE_EEPROM(1, 0x0102, 3, eeprom).GetPayload(); },
         Hex({0x02, 0x01, 3, 0xAA, 0x10, 0x03})},
        {"eeprom write of 128 or more carries none",
         [&] { return CM_MCS_WRITE_EEPROM(1, 0, 200, eeprom).GetPayload(); }, Hex({0, 0, 200})},
        {"preset name copies 14 bytes", [&] { return CM_MCS_PRESETNAME(1, name).GetPayload(); },
         Bytes(name.begin(), name.end())},
        {"compressor words", [] { return CM_MCS_COMP(1, 3, 7, 49, 499, 220).GetPayload(); },
         Hex({3, 7, 0, 49, 0, 0xF3, 0x01, 220, 0})},
        {"polarity is 0 or 1", [] { return CM_MCS_POLARITY(1, 4, 5).GetPayload(); }, Hex({4, 1})},
        {"dsp thousandths 24+16",
         [] { return CM_MCS_DSP_THOUSAND(1, 0x123456, 0xBEEF).GetPayload(); },
         Hex({0x56, 0x34, 0x12, 0xEF, 0xBE})},
        {"dsp direct 24+32",
         [] { return CM_MCS_WRITE_DSP_DIR(1, 0x010203, 0xA1B2C3D4).GetPayload(); },
         Hex({0x03, 0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1})},
        {"echo feedback filter", [] { return CM_MCS_ECHO_FB_EQ(1, 0, 1, 300, 5).GetPayload(); },
         Hex({0, 1, 0x2C, 0x01, 5})},
        {"exciter band", [] { return CM_MCS_BBE_XOVER(1, 2, 10, 242, 4).GetPayload(); },
         Hex({2, 10, 242, 0, 4})},
        {"echo words", [] { return CM_MCS_ECHO(1, 5, 210, 50, 75, 65).GetPayload(); },
         Hex({5, 0, 210, 0, 50, 0, 75, 0, 65, 0})},
        {"echo right words", [] { return CM_MCS_ECHO2(1, 400, 50, 1).GetPayload(); },
         Hex({0x90, 0x01, 50, 0, 1, 0})},
        {"delay", [] { return CM_MCS_DELAY(1, 9, 4800).GetPayload(); }, Hex({9, 0xC0, 0x12})},
        {"one-byte values take the low byte",
         [] { return CM_MCS_AUTO_MUTE(1, 1, 0x1FF).GetPayload(); }, Hex({1, 0xFF})},
    };
    // A non-fatal check lets the remaining rows run after a mismatch, and the row's name tells
    // which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.encode(), c.expected) << c.what;
}

TEST(LCmdEncode, FixedCodesAndAddresses) {
    struct Case {
        const char* what;
        // Held by value as a plain LCmd, so the code and address a specific command sets must live
        // in the base part to be seen here.
        LCmd message;
        uint8_t code;
    };
    const Case cases[] = {
        {"CM_MCS_MCU_RESET", CM_MCS_MCU_RESET(1), 4},
        {"CM_MCS_READ_EEPROM", CM_MCS_READ_EEPROM(1, 0, 19), 25},
        {"CM_MCS_DOWNLOAD", CM_MCS_DOWNLOAD(1, 1, 0, 0, {}), 37},
        {"CM_MCS_IN_SEL", CM_MCS_IN_SEL(1, 3), 43},
        {"CM_MCS_PASS_SUBMIT", CM_MCS_PASS_SUBMIT(1, "x"), 45},
        {"CM_MCS_SET_LOCK", CM_MCS_SET_LOCK(1, "x"), 47},
        {"CM_MCS_LOW_PASS", CM_MCS_LOW_PASS(1, 5, 71, 10), 49},
        {"CM_MCS_HIGH_PASS", CM_MCS_HIGH_PASS(1, 5, 0, 10), 50},
        {"CM_MCS_MUTE", CM_MCS_MUTE(1, 13, 1), 53},
        {"CM_MCS_LIMIT", CM_MCS_LIMIT(1, 7, 100), 55},
        {"CM_MCS_WORK_MODE", CM_MCS_WORK_MODE(1, 3, 20), 57},
        {"CM_MCS_RVB", CM_MCS_RVB(1, 20), 60},
        {"CM_MCS_AGC", CM_MCS_AGC(1, 0), 61},
        {"CM_MCS_KEYSHIFT", CM_MCS_KEYSHIFT(1, 5), 62},
        {"CM_MCS_BAL", CM_MCS_BAL(1, 3, 0, 90), 63},
        {"CM_MCS_ECHO2", CM_MCS_ECHO2(1, 1, 1, 1), 68},
        {"CM_MCS_RVB_PREDLY", CM_MCS_RVB_PREDLY(1, 25), 96},
        {"CM_MCS_RVB_TIME", CM_MCS_RVB_TIME(1, 121), 97},
        {"CM_MCS_VOL_PERCENT", CM_MCS_VOL_PERCENT(1, 0, 0), 98},
        {"CM_MCS_FBT", CM_MCS_FBT(1, 0, 2), 99},
        {"CM_MCS_RVB_STEREO", CM_MCS_RVB_STEREO(1, 0), 101},
        {"CM_MCS_RVB_EXCITER", CM_MCS_RVB_EXCITER(1, 36), 102},
        {"CM_MCS_RVB_REFLECT", CM_MCS_RVB_REFLECT(1, 15), 103},
        {"CM_MCS_PRE_GAIN", CM_MCS_PRE_GAIN(1, 1, 100), 104},
        {"CM_MCS_BBE", CM_MCS_BBE(1, 2), 105},
        {"CM_MCS_MIC_EXCITER", CM_MCS_MIC_EXCITER(1, 0, 1), 107},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.GetCode(), c.code) << c.what;
        EXPECT_EQ(c.message.GetAddress(), 1) << c.what;
    }
}

TEST(LCmdDecode, FramesRoundTripWithoutEscaping) {
    // Payload bytes equal to the markers travel unchanged.
    const CM_MCS_DELAY msg(1, 0x10, 0x0310);
    // The payload is 10 10 03, because 0x0310 goes out low byte first. It contains the end marker,
    // so a decoder that searched for 10 03 would stop after the first payload byte; the length
    // byte 4 gives the real end.
    const Bytes frame = EncodeFrame(msg, FrameMode::Framed);
    // Nine bytes surround the three of payload. Doubling each marker byte inside the payload would
    // make the frame longer.
    EXPECT_EQ(frame.size(), 12u);
    const LCmd back(frame, FrameMode::Framed);
    EXPECT_EQ(back.GetAddress(), 0); // byte 2 is the editor's source address
    EXPECT_EQ(back.GetCode(), Code::Delay);
    EXPECT_EQ(back.GetPayload(), Hex({0x10, 0x10, 0x03}));
}

TEST(LCmdDecode, RepliesAndDamagedFrames) {
    struct Case {
        const char* what;
        Bytes in;
        uint8_t address, code;
        Bytes payload;
    };
    // Decoding reports no error; damage shows only in the fields. When 10 03 is not where the
    // length puts it, the address is 0 and the code is whatever byte 0 holds, here 0x10, yet the
    // payload is still taken from byte 6 as far as the length and the run allow. With length 0x40
    // and seven bytes in all, that leaves the single 05. The first row's XOR would be 13, so its
    // 00 is accepted unchecked too.
    const Case cases[] = {
        {"reply from the box", Hex({0x10, 0x02, 0x01, 0x00, 0x02, 0x14, 0x05, 0x10, 0x03, 0x00}), 1,
         0x14, Hex({5})},
        {"foreign address kept", Hex({0x10, 0x02, 0x07, 0x00, 0x01, 0x01, 0x10, 0x03, 0x00}), 7, 1,
         Hex({})},
        {"check byte not verified", Hex({0x10, 0x02, 0x01, 0x00, 0x01, 0x01, 0x10, 0x03, 0x77}), 1,
         1, Hex({})},
        {"damaged end marker: address 0, code is byte 0",
         Hex({0x10, 0x02, 0x01, 0x00, 0x02, 0x14, 0x05, 0x10, 0x04, 0x00}), 0, 0x10, Hex({5})},
        {"length beyond the run keeps what is there",
         Hex({0x10, 0x02, 0x01, 0x00, 0x40, 0x14, 0x05}), 0, 0x10, Hex({5})},
        {"too short for a header", Hex({0x10, 0x02, 0x01}), 0, 0x10, Hex({})},
        {"empty", Hex({}), 0, 0, Hex({})},
    };
    for (const auto& c : cases) {
        const LCmd m(c.in, FrameMode::Framed);
        EXPECT_EQ(m.GetAddress(), c.address) << c.what;
        EXPECT_EQ(m.GetCode(), c.code) << c.what;
        EXPECT_EQ(m.GetPayload(), c.payload) << c.what;
    }
    // Raw mode has no header to read a code from, so the code stays 0 and all three bytes are
    // payload.
    const LCmd raw(Hex({1, 2, 3}), FrameMode::Raw);
    EXPECT_EQ(raw.GetPayload(), Hex({1, 2, 3}));
    EXPECT_EQ(raw.GetCode(), 0);
}
