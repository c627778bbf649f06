/*
 * Moves the settings record to and from the profile through two tables that pair an entry name
 * with a member pointer. Values() flattens a record into one list, integers first, and both
 * directions use it: saving writes that list, loading fills it and walks it back in the same
 * order. A new setting therefore needs only a field and a table row.
 */
#include "settings/recovery_settings.h"

#include <utility>
#include <vector>

#include "platform/registry_profile.h"

namespace {

// The eight values by name, in their fixed order: six integers, then the two strings.
struct IntegerSetting {
  const char* entry;
  std::int32_t RecoverySettings::*field;
};
constexpr IntegerSetting kIntegerSettings[] = {
    {"Alphabet", &RecoverySettings::Alphabet},       {"Numeric", &RecoverySettings::Numeric},
    {"Punctuation", &RecoverySettings::Punctuation}, {"WriteSec", &RecoverySettings::WriteSec},
    {"MaxWordSize", &RecoverySettings::MaxWordSize}, {"MaxDirtyness", &RecoverySettings::MaxDirtyness},
};
struct StringSetting {
  const char* entry;
  std::string RecoverySettings::*field;
};
const StringSetting kStringSettings[] = {
    {"IgnoreChars", &RecoverySettings::IgnoreChars},
    {"MoreValid", &RecoverySettings::MoreValid},
};

std::vector<RegistryProfile::Value> Values(const RecoverySettings& s) {
  std::vector<RegistryProfile::Value> values;
  for (const IntegerSetting& setting : kIntegerSettings) values.push_back({setting.entry, s.*setting.field});
  for (const StringSetting& setting : kStringSettings) values.push_back({setting.entry, s.*setting.field});
  return values;
}

}  // namespace

void LoadRecoverySettings(const RegistryProfile& profile, RecoverySettings& s) {
  // The list starts out with the defaults, so an absent entry yields its default and not what `s`
  // held before.
  std::vector<RegistryProfile::Value> values = Values(RecoverySettings{});
  profile.GetProfileValues(kSettingsSection, values);
  auto value = values.begin();
  // std::get throws when the variant holds the other type, so this walk must keep the order in
  // which Values() pushed.
  for (const IntegerSetting& setting : kIntegerSettings) s.*setting.field = std::get<int>((value++)->data);
  for (const StringSetting& setting : kStringSettings) {
    s.*setting.field = std::move(std::get<std::string>((value++)->data));
  }
}

void SaveRecoverySettings(RegistryProfile& profile, const RecoverySettings& s) {
  profile.WriteProfileValues(kSettingsSection, Values(s));
}
