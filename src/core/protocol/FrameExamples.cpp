/*
 * Builds a fixed list of example commands through the message classes and EncodeFrame, so the
 * bytes shown for each one come from the encoder itself and follow any change made to it.
 */
#include "protocol/FrameExamples.h"

#include "protocol/LCmd.h"

namespace kv90 {

std::vector<FrameExample> FrameExamples() {
    auto framed = [](const LCmd& message) { return EncodeFrame(message, FrameMode::Framed); };
    return {
        {"Presence query", "在线查询", framed(CM_MCS_CMD(Address::Box, Cmd::Presence))},
        {"Identification query", "识别查询", framed(CM_MCS_CMD(Address::Box, Cmd::Identification))},
        {"Music gain (channel 2) to 50", "音乐增益（通道 2）设为 50",
         framed(CM_MCS_GAIN(Address::Box, 2, 50))},
        {"Network module address 192.168.2.1", "网络模块地址设为 192.168.2.1",
         framed(CM_MCS_CMD(Address::NetworkModule, Cmd::SetModuleIp, 192, 168, 2, 1))},
    };
}

} // namespace kv90
