/*
 * Builds command messages, packs them into serial frames and reads frames back. Each command class
 * hands its address and code to LCmd and appends any fields to payload_ through the Put functions;
 * EncodeFrame then wraps that payload between start and end markers, with a length byte and an XOR
 * check byte. In the other direction, the LCmd constructor that takes bytes extracts address, code
 * and payload without testing the check byte, and IsWellFormedFrame does the strict test.
 */
#include "LCmd.h"

#include <algorithm>

namespace kv90 {

LCmd::LCmd(std::span<const uint8_t> bytes, FrameMode mode) {
    if (mode == FrameMode::Raw) {
        payload_.assign(bytes.begin(), bytes.end());
        return;
    }
    if (mode != FrameMode::Framed || bytes.empty()) return;
    const size_t n = bytes.size();
    const bool framed = n >= 4 && bytes[0] == kFrameDle && bytes[1] == kFrameStx &&
                        bytes[n - 3] == kFrameDle && bytes[n - 2] == kFrameEtx;
    if (framed) {
        // Byte 2 is the source field of the frame: a parsed message holds its sender's address,
        // whereas EncodeFrame treats the address as the destination.
        address_ = n > 2 ? bytes[2] : 0;
        code_ = n > 5 ? bytes[5] : 0;
    } else {
        // Damaged end markers: the first byte stands in for the code and the address stays 0,
        // which the link treats as a foreign message.
        code_ = bytes[0];
    }
    if (n <= 4) return;
    const size_t len = bytes[4];
    // The length byte counts the code as well, so a length of 4 means 3 payload bytes.
    const size_t wanted = len > 0 ? len - 1 : 0;
    // A run shorter than its length byte claims keeps what it has.
    const size_t available = n > FrameOffset::Payload ? n - FrameOffset::Payload : 0;
    const size_t take = std::min(wanted, available);
    payload_.assign(bytes.begin() + FrameOffset::Payload, bytes.begin() + FrameOffset::Payload + take);
}

// Low byte first: 0x1234 is stored as 34 12. Bits above the lowest 16 are dropped. Put24 and Put32
// build on this and keep the same order.
void LCmd::Put16(unsigned v) {
    Put8(v & 0xFF);
    Put8((v >> 8) & 0xFF);
}

void LCmd::Put24(unsigned v) {
    Put16(v & 0xFFFF);
    Put8((v >> 16) & 0xFF);
}

void LCmd::Put32(uint32_t v) {
    Put16(v & 0xFFFF);
    Put16(v >> 16);
}

void LCmd::PutBytes(std::span<const uint8_t> bytes) {
    payload_.insert(payload_.end(), bytes.begin(), bytes.end());
}

Bytes EncodeFrame(const LCmd& message, FrameMode mode) {
    if (mode == FrameMode::Raw) return message.GetPayload();
    if (mode != FrameMode::Framed) return {};
    return EncodeFrameBytes(Address::Editor, message.GetAddress(), message.GetCode(),
                            message.GetPayload());
}

Bytes EncodeFrameBytes(uint8_t source, uint8_t destination, uint8_t code,
                       std::span<const uint8_t> payload) {
    Bytes frame;
    frame.reserve(payload.size() + 1 + kFrameOverhead);
    uint8_t check = 0;
    auto emit = [&](uint8_t b) {
        frame.push_back(b);
        check ^= b;
    };
    emit(kFrameDle);
    emit(kFrameStx);
    emit(source);
    emit(destination);
    // One byte has to hold the payload size plus the code, so a payload may have at most 254
    // bytes; IsWellFormedFrame compares this value with the real size.
    emit(static_cast<uint8_t>(payload.size() + 1));
    emit(code);
    // Payload bytes equal to a marker are sent unchanged; the length byte, not a search for the
    // end marker, tells where the payload stops.
    for (uint8_t b : payload)
        emit(b);
    emit(kFrameDle);
    emit(kFrameEtx);
    // Pushed directly rather than through emit, since the check byte is the XOR of the bytes
    // before it and must not include itself.
    frame.push_back(check);
    return frame;
}

bool IsWellFormedFrame(std::span<const uint8_t> frame) {
    const size_t n = frame.size();
    // Nine bytes is a frame with an empty payload: two start markers, source, destination, length,
    // code, two end markers and check. Testing this first keeps the indexing below within bounds.
    if (n < 9 || frame[0] != kFrameDle || frame[1] != kFrameStx) return false;
    if (frame[4] == 0 || size_t(frame[4]) + kFrameOverhead != n) return false;
    if (frame[n - 3] != kFrameDle || frame[n - 2] != kFrameEtx) return false;
    uint8_t check = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        check ^= frame[i];
    return check == frame[n - 1];
}

// --- command classes ---------------------------------------------------------------------

CM_MCS_CMD::CM_MCS_CMD(uint8_t address, uint8_t code) : LCmd(address, code) {}
CM_MCS_CMD::CM_MCS_CMD(uint8_t address, uint8_t code, int b0) : LCmd(address, code) {
    Put8(b0);
}
CM_MCS_CMD::CM_MCS_CMD(uint8_t address, uint8_t code, int b0, int b1) : LCmd(address, code) {
    Put8(b0);
    Put8(b1);
}
CM_MCS_CMD::CM_MCS_CMD(uint8_t address, uint8_t code, int b0, int b1, int b2, int b3)
    : LCmd(address, code) {
    Put8(b0);
    Put8(b1);
    Put8(b2);
    Put8(b3);
}

CM_MCS_MCU_RESET::CM_MCS_MCU_RESET(uint8_t address) : LCmd(address, Code::McuReset) {}

CM_MCS_DSP_THOUSAND::CM_MCS_DSP_THOUSAND(uint8_t address, uint32_t dspAddress, unsigned value)
    : LCmd(address, Code::DspThousand) {
    Put24(dspAddress);
    Put16(value);
}

CM_MCS_READ_EEPROM::CM_MCS_READ_EEPROM(uint8_t address, unsigned eepromAddress, int count)
    : LCmd(address, Code::ReadEeprom) {
    Put16(eepromAddress);
    Put8(count);
}

CM_MCS_WRITE_EEPROM::CM_MCS_WRITE_EEPROM(uint8_t address, unsigned eepromAddress, int count,
                                         std::span<const uint8_t> data)
    : LCmd(address, Code::WriteEeprom) {
    Put16(eepromAddress);
    Put8(count);
    // The low byte of count decides about the data: below 128, up to that many bytes follow; from
    // 128 on, or for a count of -1, which becomes 255, none do.
    const auto n = static_cast<uint8_t>(count);
    if (n < 128) PutBytes(data.first(std::min<size_t>(n, data.size())));
}

CM_MCS_WRITE_DSP_DIR::CM_MCS_WRITE_DSP_DIR(uint8_t address, uint32_t dspAddress, uint32_t value)
    : LCmd(address, Code::WriteDspDir) {
    Put24(dspAddress);
    Put32(value);
}

CM_MCS_DOWNLOAD::CM_MCS_DOWNLOAD(uint8_t address, int record, int block, int count,
                                 std::span<const uint8_t> data)
    : LCmd(address, Code::Download) {
    // The block goes out before the record, the reverse of the parameter order.
    Put8(block);
    Put8(record);
    // count itself is not sent. A negative one is turned into 0 before the conversion to size_t,
    // where it would become huge, and a count beyond the data is cut to its size.
    PutBytes(data.first(std::min<size_t>(count > 0 ? size_t(count) : 0, data.size())));
}

CM_MCS_PRESETNAME::CM_MCS_PRESETNAME(uint8_t address, std::span<const uint8_t, 14> source)
    : LCmd(address, Code::PresetName) {
    PutBytes(source);
}

CM_MCS_IN_SEL::CM_MCS_IN_SEL(uint8_t address, int source) : LCmd(address, Code::InSel) {
    Put8(source);
}

namespace {
// Exactly four password bytes; a shorter password is padded with zeros.
void PutPassword(auto put8, std::string_view password) {
    for (size_t i = 0; i < 4; ++i)
        put8(i < password.size() ? uint8_t(password[i]) : 0);
}
} // namespace

CM_MCS_PASS_SUBMIT::CM_MCS_PASS_SUBMIT(uint8_t address, std::string_view password)
    : LCmd(address, Code::PassSubmit) {
    // A zero byte goes ahead of the password here, which makes five payload bytes against the four
    // of CM_MCS_SET_LOCK.
    Put8(0);
    PutPassword([this](int b) { Put8(b); }, password);
}

CM_MCS_SET_LOCK::CM_MCS_SET_LOCK(uint8_t address, std::string_view password)
    : LCmd(address, Code::SetLock) {
    PutPassword([this](int b) { Put8(b); }, password);
}

CM_MCS_COMP::CM_MCS_COMP(uint8_t address, int channel, unsigned ratio, unsigned attack,
                         unsigned release, unsigned threshold)
    : LCmd(address, Code::Comp) {
    // The channel is the only target byte, so a newer frame for the same channel can replace a
    // queued one with all four values; each frame therefore has to carry the current value of all
    // four.
    Put8(channel);
    Put16(ratio);
    Put16(attack);
    Put16(release);
    Put16(threshold);
}

CM_MCS_LOW_PASS::CM_MCS_LOW_PASS(uint8_t address, int channel, unsigned freq, int slope)
    : LCmd(address, Code::LowPass) {
    Put8(channel);
    Put16(freq);
    Put8(slope);
}

CM_MCS_HIGH_PASS::CM_MCS_HIGH_PASS(uint8_t address, int channel, unsigned freq, int slope)
    : LCmd(address, Code::HighPass) {
    Put8(channel);
    Put16(freq);
    Put8(slope);
}

CM_MCS_PEQ::CM_MCS_PEQ(uint8_t address, int channel, int band, uint32_t gainFreq, uint16_t qType)
    : LCmd(address, Code::Peq) {
    Put8(channel);
    Put8(band);
    // The two halves go low half first: 0x00AA0078 becomes 78 00 AA 00.
    Put16(gainFreq & 0xFFFF);
    Put16(gainFreq >> 16);
    Put8(qType & 0xFF);
    Put8(qType >> 8);
}

CM_MCS_GAIN::CM_MCS_GAIN(uint8_t address, int channel, unsigned value) : LCmd(address, Code::Gain) {
    Put8(channel);
    Put16(value);
}

CM_MCS_MUTE::CM_MCS_MUTE(uint8_t address, int muteCode, int on) : LCmd(address, Code::Mute) {
    Put8(muteCode);
    Put8(on);
}

CM_MCS_POLARITY::CM_MCS_POLARITY(uint8_t address, int channel, int inverse)
    : LCmd(address, Code::Polarity) {
    Put8(channel);
    Put8(inverse != 0 ? 1 : 0);
}

CM_MCS_LIMIT::CM_MCS_LIMIT(uint8_t address, int index, int value) : LCmd(address, Code::Limit) {
    Put8(index);
    Put8(value);
}

CM_MCS_DELAY::CM_MCS_DELAY(uint8_t address, int delayCode, unsigned value)
    : LCmd(address, Code::Delay) {
    Put8(delayCode);
    Put16(value);
}

CM_MCS_WORK_MODE::CM_MCS_WORK_MODE(uint8_t address, int source, int sineIndex)
    : LCmd(address, Code::WorkMode) {
    Put8(source);
    Put8(sineIndex);
}

CM_MCS_ECHO::CM_MCS_ECHO(uint8_t address, unsigned preDelay, unsigned delayA, unsigned repeatA,
                         unsigned level, unsigned direct)
    : LCmd(address, Code::Echo) {
    // Ten payload bytes with no target among them: the five values count as one parameter and are
    // replaced as a set. The B delay and repeat travel separately in CM_MCS_ECHO2.
    Put16(preDelay);
    Put16(delayA);
    Put16(repeatA);
    Put16(level);
    Put16(direct);
}

CM_MCS_ECHO2::CM_MCS_ECHO2(uint8_t address, unsigned delayB, unsigned repeatB, unsigned stereo)
    : LCmd(address, Code::Echo2) {
    Put16(delayB);
    Put16(repeatB);
    Put16(stereo);
}

CM_MCS_RVB::CM_MCS_RVB(uint8_t address, int value) : LCmd(address, Code::Rvb) {
    Put8(value);
}
CM_MCS_AGC::CM_MCS_AGC(uint8_t address, int value) : LCmd(address, Code::Agc) {
    Put8(value);
}
CM_MCS_KEYSHIFT::CM_MCS_KEYSHIFT(uint8_t address, int value) : LCmd(address, Code::KeyShift) {
    Put8(value);
}

CM_MCS_BAL::CM_MCS_BAL(uint8_t address, int channel, int mixIndex, int value)
    : LCmd(address, Code::Bal) {
    Put8(channel);
    Put8(mixIndex);
    Put8(value);
}

CM_MCS_AUTO_MUTE::CM_MCS_AUTO_MUTE(uint8_t address, int channel, int gate)
    : LCmd(address, Code::AutoMute) {
    Put8(channel);
    Put8(gate);
}

CM_MCS_ECHO_FB_EQ::CM_MCS_ECHO_FB_EQ(uint8_t address, int filter, int isLowCut, unsigned freq,
                                     int slope)
    : LCmd(address, Code::EchoFbEq) {
    Put8(filter);
    Put8(isLowCut);
    Put16(freq);
    Put8(slope);
}

CM_MCS_RVB_PREDLY::CM_MCS_RVB_PREDLY(uint8_t address, int value)
    : LCmd(address, Code::RvbPreDelay) {
    Put8(value);
}
CM_MCS_RVB_TIME::CM_MCS_RVB_TIME(uint8_t address, int value) : LCmd(address, Code::RvbTime) {
    Put8(value);
}

CM_MCS_VOL_PERCENT::CM_MCS_VOL_PERCENT(uint8_t address, int index, int value)
    : LCmd(address, Code::VolPercent) {
    Put8(index);
    Put8(value);
}

CM_MCS_FBT::CM_MCS_FBT(uint8_t address, int channel, int level) : LCmd(address, Code::Fbt) {
    Put8(channel);
    Put8(level);
}

CM_MCS_RVB_STEREO::CM_MCS_RVB_STEREO(uint8_t address, int value) : LCmd(address, Code::RvbStereo) {
    Put8(value);
}
CM_MCS_RVB_EXCITER::CM_MCS_RVB_EXCITER(uint8_t address, int value)
    : LCmd(address, Code::RvbExciter) {
    Put8(value);
}
CM_MCS_RVB_REFLECT::CM_MCS_RVB_REFLECT(uint8_t address, int value)
    : LCmd(address, Code::RvbReflect) {
    Put8(value);
}

CM_MCS_PRE_GAIN::CM_MCS_PRE_GAIN(uint8_t address, int index, int value)
    : LCmd(address, Code::PreGain) {
    Put8(index);
    Put8(value);
}

CM_MCS_BBE::CM_MCS_BBE(uint8_t address, int mode) : LCmd(address, Code::Bbe) {
    Put8(mode);
}

CM_MCS_MIC_EXCITER::CM_MCS_MIC_EXCITER(uint8_t address, int channel, int mode)
    : LCmd(address, Code::MicExciter) {
    Put8(channel);
    Put8(mode);
}

CM_MCS_BBE_XOVER::CM_MCS_BBE_XOVER(uint8_t address, int channel, int gain, unsigned freq, int band)
    : LCmd(address, Code::BbeXover) {
    Put8(channel);
    Put8(gain);
    Put16(freq);
    // The band comes last, as payload byte 4 after the two frequency bytes; with the channel at
    // byte 0 this gives the mask 0b0001'0001 in kCommandTargets.
    Put8(band);
}

} // namespace kv90
