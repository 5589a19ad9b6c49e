// The RS-232 link: a termios port read and written by the worker itself, which waits with
// poll() on the port and on a wake pipe (transmit, stop) with the reply time-out.
//
// Frames are assembled from the first byte on (no raw collection); the retries end in the
// link event at once, without idle counting. A port that reads end-of-file or fails (a
// pseudo-terminal whose peer closed, a USB-serial adapter pulled) is closed at once and
// reported with link event 1, so the worker never spins on a dead descriptor.
#pragma once

#include "link/LProtocolLink.h"

#include <atomic>
#include <optional>
#include <string>

namespace kv90 {

class LCommProc : public LProtocolLink {
  public:
    static constexpr size_t kTxCapacity = 1024;
    static constexpr int kKeepAliveReplyTimeoutMs = 2000;
    static constexpr int kBoxBaudRate = 115200;

    // parity: 0 none, 1 odd, 2 even; stopBits: 0 one, 2 two.
    LCommProc(LinkOwner& owner, std::string path, int baudRate = kBoxBaudRate, int byteSize = 8,
              int parity = 0, int stopBits = 0);
    ~LCommProc() override;

    const std::string& Path() const { return path_; }

    // Why `path` cannot be a serial port: it does not exist, or is not a terminal device (a
    // folder, a plain file, /dev/null). Nothing when it is one. Opens it for a moment without
    // waiting on it and without making it the controlling terminal.
    // inUse, if given, tells a port that exists but another program holds (not a mistake in
    // the name).
    static std::optional<std::string> PortProblem(const std::string& path, bool* inUse = nullptr);

  protected:
    bool OpenDevice() override;
    void CloseDevice() override;
    void RunWorker() override;
    void WakeTransmit() override;
    void WakeStop() override;
    void Transmit(const Bytes& frame) override;
    std::string_view TransmitPrefix() const override { return "COM W "; }
    std::string_view ReceivePrefix() const override { return "COM R "; }
    bool DeliversFrames() const override { return baudRate_ == kBoxBaudRate; }

  private:
    void Wake();
    void DropPort(); // worker: the port went away

    std::string path_;
    int baudRate_;
    int byteSize_;
    int parity_;
    int stopBits_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> txFlag_{false};
    std::atomic<bool> stopFlag_{false};
};

} // namespace kv90
