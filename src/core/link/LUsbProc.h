// The USB link: frames travel as HID output reports (report ID 0, the frame, zero padding
// to the device's output report length); input reports arrive on the device's reader,
// pass through the owner's thread and are assembled on the worker.
#pragma once

#include "link/HidDevice.h"
#include "link/LEventLink.h"

#include <memory>

namespace kv90 {

class LUsbProc : public LEventLink {
  public:
    LUsbProc(LinkOwner& owner, std::unique_ptr<HidDevice> device);
    ~LUsbProc() override;

    HidDevice& Device() { return *device_; }

  protected:
    bool OpenDevice() override;
    void CloseDevice() override;
    void Transmit(const Bytes& frame) override;
    std::string_view TransmitPrefix() const override { return "W 00  "; }
    std::string_view ReceivePrefix() const override { return "R 00  "; }

  private:
    std::unique_ptr<HidDevice> device_;
    Bytes report_; // worker only
};

} // namespace kv90
