// Command messages of the box's protocol and their wire frames.
//
// A frame is 10 02 <src> <dst> <LEN> <code> <payload...> 10 03 <xor>, LEN being the
// payload length + 1. There is no escaping; receivers find the end by length.
#pragma once

#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kv90 {

enum class FrameMode : int { Raw = 0, Framed = 1 };

// Byte positions in an encoded frame, after its two start bytes and the address.
namespace FrameOffset {
inline constexpr size_t Destination = 3;
inline constexpr size_t Length = 4;
inline constexpr size_t Code = 5;
inline constexpr size_t Payload = 6;
} // namespace FrameOffset

// Wire addresses.
namespace Address {
inline constexpr uint8_t Editor = 0;
inline constexpr uint8_t Box = 1;
inline constexpr uint8_t NetworkModule = 253;
inline constexpr uint8_t Broadcast = 255;
} // namespace Address

// Codes of the generic CM_MCS_CMD requests.
namespace Cmd {
inline constexpr uint8_t Poll = 15;
inline constexpr uint8_t Presence = 16;
inline constexpr uint8_t Release = 17;
inline constexpr uint8_t Status = 18;
inline constexpr uint8_t CurrentPreset = 20;
inline constexpr uint8_t RecallPreset = 32;
inline constexpr uint8_t StorePreset = 33;
inline constexpr uint8_t PresetTable = 34;
inline constexpr uint8_t FactoryDefault = 35;
inline constexpr uint8_t SelectPreset = 36;
inline constexpr uint8_t ReadParamBlock = 39;
inline constexpr uint8_t ReadPresetBlock = 40;
inline constexpr uint8_t PresetName = 41;
inline constexpr uint8_t LockStatus = 44;
inline constexpr uint8_t Levels = 64;
inline constexpr uint8_t HiMode = 69;
inline constexpr uint8_t MicEqBypass = 70;
inline constexpr uint8_t MicRouting = 71;
inline constexpr uint8_t EchoStereo = 72;
inline constexpr uint8_t EchoType = 74;
inline constexpr uint8_t ChannelEqBypass = 75;
inline constexpr uint8_t Identification = 82;
inline constexpr uint8_t MemoryMode = 106;
inline constexpr uint8_t ModuleIp = 176;
inline constexpr uint8_t SetModuleIp = 184;
} // namespace Cmd

// Fixed codes of the command classes.
namespace Code {
inline constexpr uint8_t McuReset = 4;
inline constexpr uint8_t DspThousand = 23;
inline constexpr uint8_t ReadEeprom = 25;
inline constexpr uint8_t WriteEeprom = 26;
inline constexpr uint8_t WriteDspDir = 27;
inline constexpr uint8_t Download = 37;
inline constexpr uint8_t PresetName = 38;
inline constexpr uint8_t InSel = 43;
inline constexpr uint8_t PassSubmit = 45;
inline constexpr uint8_t SetLock = 47;
inline constexpr uint8_t Comp = 48;
inline constexpr uint8_t LowPass = 49;
inline constexpr uint8_t HighPass = 50;
inline constexpr uint8_t Peq = 51;
inline constexpr uint8_t Gain = 52;
inline constexpr uint8_t Mute = 53;
inline constexpr uint8_t Polarity = 54;
inline constexpr uint8_t Limit = 55;
inline constexpr uint8_t Delay = 56;
inline constexpr uint8_t WorkMode = 57;
inline constexpr uint8_t Echo = 59;
inline constexpr uint8_t Rvb = 60;
inline constexpr uint8_t Agc = 61;
inline constexpr uint8_t KeyShift = 62;
inline constexpr uint8_t Bal = 63;
inline constexpr uint8_t AutoMute = 67;
inline constexpr uint8_t Echo2 = 68;
inline constexpr uint8_t EchoFbEq = 73;
inline constexpr uint8_t RvbPreDelay = 96;
inline constexpr uint8_t RvbTime = 97;
inline constexpr uint8_t VolPercent = 98;
inline constexpr uint8_t Fbt = 99;
inline constexpr uint8_t RvbStereo = 101;
inline constexpr uint8_t RvbExciter = 102;
inline constexpr uint8_t RvbReflect = 103;
inline constexpr uint8_t PreGain = 104;
inline constexpr uint8_t Bbe = 105;
inline constexpr uint8_t MicExciter = 107;
inline constexpr uint8_t BbeXover = 111;
} // namespace Code

// Replies the editor acts on. Others are ignored.
namespace Reply {
inline constexpr uint8_t Ack = 1;
inline constexpr uint8_t Presence = 16;
inline constexpr uint8_t CurrentPreset = 20;
inline constexpr uint8_t Eeprom = 25;
inline constexpr uint8_t PresetTable = 34;
inline constexpr uint8_t ParamBlock = 36;
inline constexpr uint8_t DownloadBlock = 37;
inline constexpr uint8_t PresetBlock = 40;
inline constexpr uint8_t PresetName = 41;
inline constexpr uint8_t LockStatus = 44;
inline constexpr uint8_t PassResult = 45;
inline constexpr uint8_t Levels = 64;
inline constexpr uint8_t CompLeds = 65;
inline constexpr uint8_t InputFlags = 66;
inline constexpr uint8_t Identification = 82;
inline constexpr uint8_t ModuleIp = 176;
} // namespace Reply

// Frame geometry.
inline constexpr uint8_t kFrameDle = 0x10;       // first byte, and first end marker
inline constexpr uint8_t kFrameStx = 0x02;       // second byte
inline constexpr uint8_t kFrameEtx = 0x03;       // second end marker
inline constexpr size_t kFrameOverhead = 8;      // a frame is LEN + 8 bytes long
inline constexpr size_t kMaxFrameSize = 255 + 8; // LEN is one byte

class LCmd {
  public:
    LCmd() = default;
    LCmd(uint8_t address, uint8_t code) : address_(address), code_(code) {}
    // Decodes one received byte run (see FrameMode). Never reads past `bytes`.
    LCmd(std::span<const uint8_t> bytes, FrameMode mode);
    virtual ~LCmd() = default;
    LCmd(const LCmd&) = default;
    LCmd& operator=(const LCmd&) = default;

    uint8_t GetAddress() const { return address_; }
    uint8_t GetCode() const { return code_; }
    const Bytes& GetPayload() const { return payload_; }

  protected:
    void Put8(int v) { payload_.push_back(static_cast<uint8_t>(v)); }
    void Put16(unsigned v);
    void Put24(unsigned v);
    void Put32(uint32_t v);
    void PutBytes(std::span<const uint8_t> bytes);

  private:
    uint8_t address_ = 0;
    uint8_t code_ = 0;
    Bytes payload_;
};

// Returns the bytes to transmit: the payload alone (Raw) or the whole frame (Framed).
// Any other mode gives an empty sequence.
Bytes EncodeFrame(const LCmd& message, FrameMode mode);

// One frame from `source` to `destination`; the editor's frames come from address 0, the
// box's replies from its own address.
Bytes EncodeFrameBytes(uint8_t source, uint8_t destination, uint8_t code,
                       std::span<const uint8_t> payload);

// True when `frame` is one whole frame: start and end markers where its length byte puts
// them, a length of at least 1 (the code), and a correct check byte. Received frames that
// are not count as never received.
bool IsWellFormedFrame(std::span<const uint8_t> frame);

// Generic request: no payload, or 1, 2 or 4 bytes.
class CM_MCS_CMD : public LCmd {
  public:
    CM_MCS_CMD(uint8_t address, uint8_t code);
    CM_MCS_CMD(uint8_t address, uint8_t code, int b0);
    CM_MCS_CMD(uint8_t address, uint8_t code, int b0, int b1);
    CM_MCS_CMD(uint8_t address, uint8_t code, int b0, int b1, int b2, int b3);
};

class CM_MCS_MCU_RESET : public LCmd {
  public:
    explicit CM_MCS_MCU_RESET(uint8_t address);
};
class CM_MCS_DSP_THOUSAND : public LCmd {
  public:
    CM_MCS_DSP_THOUSAND(uint8_t address, uint32_t dspAddress, unsigned value);
};
class CM_MCS_READ_EEPROM : public LCmd {
  public:
    CM_MCS_READ_EEPROM(uint8_t address, unsigned eepromAddress, int count);
};
class CM_MCS_WRITE_EEPROM : public LCmd {
  public:
    // Carries `count` data bytes when count < 128, none otherwise.
    CM_MCS_WRITE_EEPROM(uint8_t address, unsigned eepromAddress, int count,
                        std::span<const uint8_t> data);
};
class CM_MCS_WRITE_DSP_DIR : public LCmd {
  public:
    CM_MCS_WRITE_DSP_DIR(uint8_t address, uint32_t dspAddress, uint32_t value);
};
class CM_MCS_DOWNLOAD : public LCmd {
  public:
    // On the wire the block number comes before the record number.
    CM_MCS_DOWNLOAD(uint8_t address, int record, int block, int count,
                    std::span<const uint8_t> data);
};
class CM_MCS_PRESETNAME : public LCmd {
  public:
    // Copies 14 bytes: the 7 name bytes and the 7 bytes after them in the image.
    CM_MCS_PRESETNAME(uint8_t address, std::span<const uint8_t, 14> source);
};
class CM_MCS_IN_SEL : public LCmd {
  public:
    CM_MCS_IN_SEL(uint8_t address, int source);
};
class CM_MCS_PASS_SUBMIT : public LCmd {
  public:
    CM_MCS_PASS_SUBMIT(uint8_t address, std::string_view password);
};
class CM_MCS_SET_LOCK : public LCmd {
  public:
    CM_MCS_SET_LOCK(uint8_t address, std::string_view password);
};
class CM_MCS_COMP : public LCmd {
  public:
    CM_MCS_COMP(uint8_t address, int channel, unsigned ratio, unsigned attack, unsigned release,
                unsigned threshold);
};
class CM_MCS_LOW_PASS : public LCmd {
  public:
    CM_MCS_LOW_PASS(uint8_t address, int channel, unsigned freq, int slope);
};
class CM_MCS_HIGH_PASS : public LCmd {
  public:
    CM_MCS_HIGH_PASS(uint8_t address, int channel, unsigned freq, int slope);
};
class CM_MCS_PEQ : public LCmd {
  public:
    // gainFreq: gain in the low half, freq in the high half; qType: q low byte, type high.
    CM_MCS_PEQ(uint8_t address, int channel, int band, uint32_t gainFreq, uint16_t qType);
};
class CM_MCS_GAIN : public LCmd {
  public:
    CM_MCS_GAIN(uint8_t address, int channel, unsigned value);
};
class CM_MCS_MUTE : public LCmd {
  public:
    CM_MCS_MUTE(uint8_t address, int muteCode, int on);
};
class CM_MCS_POLARITY : public LCmd {
  public:
    CM_MCS_POLARITY(uint8_t address, int channel, int inverse);
};
class CM_MCS_LIMIT : public LCmd {
  public:
    CM_MCS_LIMIT(uint8_t address, int index, int value);
};
class CM_MCS_DELAY : public LCmd {
  public:
    CM_MCS_DELAY(uint8_t address, int delayCode, unsigned value);
};
class CM_MCS_WORK_MODE : public LCmd {
  public:
    CM_MCS_WORK_MODE(uint8_t address, int source, int sineIndex);
};
class CM_MCS_ECHO : public LCmd {
  public:
    CM_MCS_ECHO(uint8_t address, unsigned preDelay, unsigned delayA, unsigned repeatA,
                unsigned level, unsigned direct);
};
class CM_MCS_ECHO2 : public LCmd {
  public:
    CM_MCS_ECHO2(uint8_t address, unsigned delayB, unsigned repeatB, unsigned stereo);
};
class CM_MCS_RVB : public LCmd {
  public:
    CM_MCS_RVB(uint8_t address, int value);
};
class CM_MCS_AGC : public LCmd {
  public:
    CM_MCS_AGC(uint8_t address, int value);
};
class CM_MCS_KEYSHIFT : public LCmd {
  public:
    CM_MCS_KEYSHIFT(uint8_t address, int value);
};
class CM_MCS_BAL : public LCmd {
  public:
    CM_MCS_BAL(uint8_t address, int channel, int mixIndex, int value);
};
class CM_MCS_AUTO_MUTE : public LCmd {
  public:
    CM_MCS_AUTO_MUTE(uint8_t address, int channel, int gate);
};
class CM_MCS_ECHO_FB_EQ : public LCmd {
  public:
    CM_MCS_ECHO_FB_EQ(uint8_t address, int filter, int isLowCut, unsigned freq, int slope);
};
class CM_MCS_RVB_PREDLY : public LCmd {
  public:
    CM_MCS_RVB_PREDLY(uint8_t address, int value);
};
class CM_MCS_RVB_TIME : public LCmd {
  public:
    CM_MCS_RVB_TIME(uint8_t address, int value);
};
class CM_MCS_VOL_PERCENT : public LCmd {
  public:
    CM_MCS_VOL_PERCENT(uint8_t address, int index, int value);
};
class CM_MCS_FBT : public LCmd {
  public:
    CM_MCS_FBT(uint8_t address, int channel, int level);
};
class CM_MCS_RVB_STEREO : public LCmd {
  public:
    CM_MCS_RVB_STEREO(uint8_t address, int value);
};
class CM_MCS_RVB_EXCITER : public LCmd {
  public:
    CM_MCS_RVB_EXCITER(uint8_t address, int value);
};
class CM_MCS_RVB_REFLECT : public LCmd {
  public:
    CM_MCS_RVB_REFLECT(uint8_t address, int value);
};
class CM_MCS_PRE_GAIN : public LCmd {
  public:
    CM_MCS_PRE_GAIN(uint8_t address, int index, int value);
};
class CM_MCS_BBE : public LCmd {
  public:
    CM_MCS_BBE(uint8_t address, int mode);
};
class CM_MCS_MIC_EXCITER : public LCmd {
  public:
    CM_MCS_MIC_EXCITER(uint8_t address, int channel, int mode);
};
class CM_MCS_BBE_XOVER : public LCmd {
  public:
    CM_MCS_BBE_XOVER(uint8_t address, int channel, int gain, unsigned freq, int band);
};

} // namespace kv90
