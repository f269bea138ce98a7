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
  // The attribute a card is listed, searched and exported under: its own when 1 to 3. A
  // card an older program stored with another digit (0, 4 to 9) is taken as attribute 1,
  // so that every listing and search shows it where the first attribute box does; its
  // code stays as it is stored. 0 for a code below 10, as attribute().
  constexpr int listed_attribute() const {
    const int a = attribute();
    return raw_ < 10 || (a >= 1 && a <= kMaxAttribute) ? a : 1;
  }
  // What the export and the record display go by: the listed attribute of a card with a
  // class, the units as they are for a code below 10.
  constexpr int listed_units() const { return raw_ >= 10 ? listed_attribute() : units(); }
  // A card's code that names a class that exists; its attribute digit, whatever it is,
  // is listed by listed_attribute().
  constexpr bool names_a_card() const { return tens() >= 1 && tens() <= kMaxClass; }
  // The same attribute in class `cls`.
  constexpr CardCode in_class(int cls) const { return of(cls, units()); }

  friend constexpr bool operator==(CardCode a, CardCode b) = default;

 private:
  std::int16_t raw_ = 0;
};

}  // namespace store
