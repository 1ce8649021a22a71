#pragma once
// The push-notification service: the app registers with it once, with its application id.
#include <filesystem>
#include <string>
#include <string_view>

#include "services/RecordFile.h"

namespace services {

class PushService {
  public:
    virtual ~PushService() = default;
    virtual void Initialize(std::string_view appId) = 0;
};

// Records each initialisation: {"service":"push","event":"initialize","appId":...}.
class SandboxPushService : public PushService {
  public:
    // An empty path records in memory only.
    explicit SandboxPushService(std::filesystem::path file = {}) : records_(std::move(file)) {}

    void Initialize(std::string_view appId) override;

    bool initialized() const { return !appId_.empty(); }
    const std::string& appId() const { return appId_; }
    RecordFile& records() { return records_; }
    const RecordFile& records() const { return records_; }

  private:
    RecordFile records_;
    std::string appId_;
};

}  // namespace services
