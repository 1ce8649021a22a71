#pragma once
// The analytics service: started once by its component, then sent events that carry one
// integer parameter.
#include <filesystem>
#include <string_view>

#include "services/RecordFile.h"

namespace services {

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void Activate() = 0;
    virtual void LogEvent(std::string_view name, std::string_view parameter, int value) = 0;

    // A run counter: one event whose one integer parameter is named like the event.
    void SendCounter(std::string_view event, int value) { LogEvent(event, event, value); }
};

// Records {"service":"analytics","event":"activate"} and
// {"service":"analytics","event":"log","name":...,"parameter":...,"value":...}.
class SandboxAnalyticsService : public AnalyticsService {
  public:
    // An empty path records in memory only.
    explicit SandboxAnalyticsService(std::filesystem::path file = {}) : records_(std::move(file)) {}

    void Activate() override;
    void LogEvent(std::string_view name, std::string_view parameter, int value) override;

    bool activated() const { return activated_; }
    RecordFile& records() { return records_; }
    const RecordFile& records() const { return records_; }

  private:
    RecordFile records_;
    bool activated_ = false;
};

}  // namespace services
