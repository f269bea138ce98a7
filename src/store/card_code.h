// A card's code: its class and attribute in one number, class * 10 + attribute, as the
// record holds it (two bytes at offset 24).
#pragma once

#include <cstdint>

namespace store {

// Classes are numbered 1 to kMaxClass; a card of a higher class is passed over by the walks.
constexpr int kMaxClass = 100;
// Attributes are numbered 1 to kMaxAttribute.
constexpr int kMaxAttribute = 3;

class CardCode {
 public:
  constexpr CardCode() = default;
  constexpr explicit CardCode(std::int16_t raw) : raw_(raw) {}
  // The code of a card of class `cls` with attribute `attribute`.
  static constexpr CardCode of(int cls, int attribute) { return CardCode(static_cast<std::int16_t>(cls * 10 + attribute)); }

  constexpr std::int16_t raw() const { return raw_; }
  // The code's tens and units as they are, truncated toward zero: what the walks compare,
  // also for a damaged code (below 10, or negative).
  constexpr int tens() const { return raw_ / 10; }
  constexpr int units() const { return raw_ % 10; }
  // The record's class and attribute: both 0 for a code below 10.
  constexpr int record_class() const { return raw_ >= 10 ? tens() : 0; }
  constexpr int attribute() const { return raw_ >= 10 ? units() : 0; }
  // A card's code that names a class and an attribute that exist.
  constexpr bool names_a_card() const {
    return tens() >= 1 && tens() <= kMaxClass && units() >= 1 && units() <= kMaxAttribute;
  }
  // The same attribute in class `cls`.
  constexpr CardCode in_class(int cls) const { return of(cls, units()); }

  friend constexpr bool operator==(CardCode a, CardCode b) = default;

 private:
  std::int16_t raw_ = 0;
};

}  // namespace store
