#pragma once

#include <memory>
#include <string>

#include "base/CalendarTime.h"

// The zone a device track file's local times are read and written in. The device stores its
// clock's local time without a zone, so a file brought from a device set to another zone
// converts with that zone's rules; the default is the machine's zone, converted exactly as
// UtcInstant does (mktime/localtime). A named zone goes through CCTZ and the system's tzdata,
// never through TZ (other threads convert local times meanwhile).
class TrackZone {
 public:
  TrackZone();  // the machine's zone
  // A zone named as tzdata names it ("Asia/Tokyo"); "" is the machine's zone. An unknown
  // name gives the machine's zone, and error says which name it was.
  static TrackZone Named(const std::string& name, std::string* error = nullptr);

  const std::string& name() const { return name_; }  // "" for the machine's zone

  // As DeviceTimeOfInstant/InstantOfDeviceTime, in this zone. A local time in the zone's
  // gap is taken with the offset before the change, a repeated hour's time as its first
  // occurrence; mktime takes them so for the machine's zone.
  CalendarTime DeviceTimeOf(CalendarTime instant) const;
  CalendarTime InstantOf(CalendarTime deviceTime) const;

 private:
  struct Rules;
  std::string name_;
  std::shared_ptr<const Rules> rules_;  // null: the machine's zone
};
