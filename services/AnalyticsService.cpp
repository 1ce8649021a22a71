/*
 * Appends one record to records_ for each call, activation or event, copying the string views into
 * strings first; LogEvent works the same whether or not Activate has run.
 */
#include "services/AnalyticsService.h"

#include <string>

namespace services {

void SandboxAnalyticsService::Activate() {
    activated_ = true;
    records_.Add({{"service", "analytics"}, {"event", "activate"}});
}

void SandboxAnalyticsService::LogEvent(std::string_view name, std::string_view parameter,
                                       int value) {
    records_.Add({{"service", "analytics"},
                  {"event", "log"},
                  {"name", std::string(name)},
                  {"parameter", std::string(parameter)},
                  {"value", value}});
}

}  // namespace services
