// The band editor with the two all-pass types added to its type list.
#pragma once

#include "TMyPEQGain.h"

namespace kv90 {

class TMyPEQAllpass : public TMyPEQGain {
    Q_OBJECT
  public:
    explicit TMyPEQAllpass(QWidget* parent = nullptr);
};

} // namespace kv90
