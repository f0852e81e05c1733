#include "base/TrackZone.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <chrono>

#include "base/UtcInstant.h"

struct TrackZone::Rules {
  cctz::time_zone zone;
};

namespace {

using Seconds = cctz::time_point<cctz::seconds>;

Seconds AtSeconds(int64_t seconds) { return Seconds(cctz::seconds(seconds)); }

int64_t SecondsOf(Seconds at) { return at.time_since_epoch().count(); }

}  // namespace

TrackZone::TrackZone() = default;

TrackZone TrackZone::Named(const std::string& name, std::string* error) {
  TrackZone zone;
  if (name.empty()) return zone;
  auto rules = std::make_shared<Rules>();
  // CCTZ answers an unknown name with UTC; that would shift every point silently.
  if (!cctz::load_time_zone(name, &rules->zone)) {
    if (error) {
      *error = "unknown time zone \"" + name + "\" (tzdata names zones such as Asia/Tokyo)";
    }
    return zone;
  }
  zone.name_ = name;
  zone.rules_ = std::move(rules);
  return zone;
}

CalendarTime TrackZone::DeviceTimeOf(CalendarTime instant) const {
  if (!rules_) return DeviceTimeOfInstant(instant);
  if (instant == 0) return 0;
  const cctz::civil_second fields = cctz::convert(AtSeconds(instant), cctz::utc_time_zone());
  // The lookup's pre instant: for a skipped time, the offset before the change; for a
  // repeated one, its first occurrence.
  const cctz::time_zone::civil_lookup local = rules_->zone.lookup(fields);
  // Wrapped to 32 bits as UtcInstant does, so times near either end come back the same.
  return static_cast<CalendarTime>(SecondsOf(local.pre));
}

CalendarTime TrackZone::InstantOf(CalendarTime deviceTime) const {
  if (!rules_) return InstantOfDeviceTime(deviceTime);
  if (deviceTime == 0) return 0;
  const cctz::civil_second fields = cctz::convert(AtSeconds(deviceTime), rules_->zone);
  return static_cast<CalendarTime>(SecondsOf(cctz::convert(fields, cctz::utc_time_zone())));
}
