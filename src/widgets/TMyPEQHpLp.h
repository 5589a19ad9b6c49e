// The band editor of up to 15 rows with 0.5 dB gain steps and single-precision arguments.
#pragma once

#include "TMyPEQGain.h"

namespace kv90 {

class TMyPEQHpLp : public TMyPEQGain {
    Q_OBJECT
  public:
    explicit TMyPEQHpLp(QWidget* parent = nullptr);
};

} // namespace kv90
