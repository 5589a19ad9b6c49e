#include "link/LUsbProc.h"

#include <algorithm>

namespace kv90 {

LUsbProc::LUsbProc(LinkOwner& owner, std::unique_ptr<HidDevice> device)
    : LEventLink(owner, Address::Box), device_(std::move(device)) {}

LUsbProc::~LUsbProc() {
    ShutDown();
}

bool LUsbProc::OpenDevice() {
    if (!device_) return false;
    // A whole input report goes to the assembler: it may carry more than one frame, and the
    // zero padding after the last one is dropped there.
    auto onReport = [this](const Bytes& report) {
        RunOnOwnerThread([this, report] { DeliverReceived(report); });
    };
    auto onGone = [this] {
        RunOnOwnerThread([this] {
            if (IsOpen()) PostLinkEvent(LinkEvent::PortError, TxByte(2));
        });
    };
    return device_->Open(onReport, onGone);
}

void LUsbProc::CloseDevice() {
    if (device_) device_->Close();
}

void LUsbProc::Transmit(const Bytes& frame) {
    const size_t length = device_->OutputReportLength();
    if (frame.size() + 1 > length) return; // cannot be carried; the time-out path reports it
    report_.assign(length, 0);
    std::copy(frame.begin(), frame.end(), report_.begin() + 1);
    device_->Write(report_);
}

} // namespace kv90
