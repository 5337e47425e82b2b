/*
 * Checks the words of a keyword line and turns them into typed values, reporting a refusal through
 * Fail, which records the path, line and reason. Int, Id and Factor index the words unchecked, so
 * Words must have confirmed the count first; Bool checks its own. Int, Factor and Bool leave the
 * caller's value untouched on a refusal.
 */
#include "kitattrs.h"

#include "kitdriver.h"
#include "kitvalues.h"

bool KitAttrs::Fail(int32_t line, const std::string& what) {
  diag_ = {path_, line, what};
  return false;
}

bool KitAttrs::Words(const KitLine& l, size_t n) {
  if (l.words.size() == n) return true;
  return Fail(l.line, "\"" + l.words[0].text + "\" takes " + std::to_string(n - 1) +
                          (n == 2 ? " value" : " values"));
}

bool KitAttrs::Int(const KitLine& l, size_t index, int64_t low, int64_t high, int32_t& value) {
  const KitWord& w = l.words[index];
  const std::string& key = l.words[0].text;
  if (w.quoted || w.text.empty() || w.text[0] < '0' || w.text[0] > '9')
    return Fail(l.line, key + ": \"" + w.text + "\" is no integer (an integer begins with a digit)");
  int64_t v = 0;
  std::string why;
  if (!KitParseNumber(w, low, high, key.c_str(), v, why)) return Fail(l.line, why);
  // The cast loses nothing only while the caller's low and high fit in 32 bits.
  value = static_cast<int32_t>(v);
  return true;
}

bool KitAttrs::Factor(const KitLine& l, size_t index, int64_t high, float& value) {
  const KitWord& w = l.words[index];
  const std::string& key = l.words[0].text;
  const std::string& t = w.text;
  const size_t point = t.find('.');
  // Without a point, find gives npos and substr takes the whole text. An empty part is no digits,
  // so ".5" and "1." are both refused.
  const std::string whole = t.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : t.substr(point + 1);
  const auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  // Read by hand rather than by the C library, whose reading follows the
  // locale and takes exponents, hex, "inf" and "nan".
  if (w.quoted || !digits(whole) || (point != std::string::npos && !digits(fraction)) || fraction.size() > 6)
    return Fail(l.line, key + ": \"" + t + "\" is no factor (digits, a point and at most six digits after it)");
  int64_t units = 0;
  for (char c : whole) {
    units = units * 10 + (c - '0');
    // Testing after each digit stops a long number before units can overflow.
    if (units > high) return Fail(l.line, key + ": " + t + " lies above " + std::to_string(high));
  }
  int64_t millionths = 0;
  // Missing digits count as zeros: "1.25" gives units 1 and millionths 250000, hence 1.25.
  for (size_t i = 0; i < 6; ++i) millionths = millionths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // The bound itself is allowed: with high 2, "2.0" passes and "2.000001" is refused.
  if (units == high && millionths > 0) return Fail(l.line, key + ": " + t + " lies above " + std::to_string(high));
  value = static_cast<float>(static_cast<double>(units) + static_cast<double>(millionths) / 1e6);
  return true;
}

bool KitAttrs::Id(const KitLine& l, size_t index, uint32_t& id) {
  std::string why;
  if (KitParseId(l.words[index], id, why)) return true;
  return Fail(l.line, l.words[0].text + ": " + why);
}

bool KitAttrs::Bool(const KitLine& l, bool& value) {
  // With too many words this call fails and fills in the diagnostic.
  if (l.words.size() > 2) return Words(l, 2);
  const std::string t = l.words.size() == 2 ? l.words[1].text : std::string();
  if (t == "true" || t == "1") {
    value = true;
  } else if (t == "false" || t == "0" || t.empty()) {
    value = false;
  } else {
    return Fail(l.line, l.words[0].text + ": \"" + t + "\" is no boolean (true, false, 1, 0 or nothing)");
  }
  return true;
}
