// Chart modules of the host framework: a window module that draws through a chart
// container of the chart library (IORBModule -> ITavChartModule).
#pragma once

#include "host/Module.h"

class ITavChartModule : public TavModule9 {
 public:
  ITavChartModule() = default;
  ~ITavChartModule() override = default;
};
