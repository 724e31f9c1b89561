/*
 * Checks how structs travel to and from JSON through one Fields template, which the reader and the
 * writer both visit, so keys and order are stated once. The small structs below cover the
 * supported kinds of field, with defaults chosen to show whether a value was read or left alone.
 * The tests then go through defaults, round trips, error messages that name file and key, number
 * ranges, nesting depth and values that are not finite.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/Serialization.h"

namespace {
struct Inner {
  int count = 3;
  std::vector<float> values{1.5f};
  template <class V>
  void Fields(V& v) {
    v("count", count);
    v("values", values);
  }
};
enum class Mode { A = 0, B = 1 };
// The order of the calls in Fields is the order of the keys in the output, which a test below
// relies on.
struct Settings {
  double price = 10;
  float speed = 0.1f;
  std::string title = "default";
  bool flag = true;
  Mode mode = Mode::A;
  Vector3 offset{1, 2, 3};
  Quaternion turn;
  Color tint{1, 0, 0, 1};
  Inner inner;
  std::vector<Inner> list;
  template <class V>
  void Fields(V& v) {
    v("price", price);
    v("speed", speed);
    v("title", title);
    v("flag", flag);
    v("mode", mode);
    v("offset", offset);
    v("turn", turn);
    v("tint", tint);
    v("inner", inner);
    v("list", list);
  }
};
struct Tint {
  Color32 c{1, 2, 3, 4};
  template <class V>
  void Fields(V& v) {
    v("c", c);
  }
};
}  // namespace

TEST(Serialization, AbsentKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  Settings s;
  // inner gives only count, so its values must keep {1.5}. The vector is written here as an array;
  // an object with x, y and z keys is read as well.
  FromJson(Json::parse(R"({"speed": 2.5, "unknown": [1, 2], "inner": {"count": 7}, "offset": [4, 5, 6]})"), s);
  EXPECT_EQ(s.speed, 2.5f);
  EXPECT_EQ(s.price, 10.0);
  EXPECT_EQ(s.title, "default");
  EXPECT_EQ(s.inner.count, 7);
  EXPECT_EQ(s.inner.values, std::vector<float>{1.5f});
  EXPECT_EQ(s.offset, Vector3(4, 5, 6));
}

TEST(Serialization, WritesInDeclarationOrderAndRoundTrips) {
  Settings s;
  s.price = DBL_MAX;
  s.speed = 0.1f;
  s.mode = Mode::B;
  // The second Inner has no values, which shows that an empty array replaces the default {1.5} on
  // reading.
  s.list = {Inner{}, Inner{9, {}}};
  s.turn = Quaternion::AngleAxis(33, Vector3(1, 2, 3));
  std::string text = ToJson(s).dump();
  // Position 1 is right after the opening brace, so price is the first key.
  EXPECT_EQ(text.find("\"price\""), 1u);
  EXPECT_LT(text.find("\"speed\""), text.find("\"title\""));
  // Widened to double, 0.1f would print as 0.10000000149011612; the writer must give the short
  // form that still reads back as the same float.
  EXPECT_NE(text.find("\"speed\":0.1,"), std::string::npos) << text;
  Settings back;
  FromJson(Json::parse(text), back);
  EXPECT_EQ(back.price, DBL_MAX);
  EXPECT_EQ(back.speed, 0.1f);
  EXPECT_EQ(back.mode, Mode::B);
  EXPECT_EQ(back.turn, s.turn);
  ASSERT_EQ(back.list.size(), 2u);
  EXPECT_EQ(back.list[1].count, 9);
  EXPECT_TRUE(back.list[1].values.empty());
  EXPECT_EQ(ToJson(back).dump(), text);
}

TEST(Serialization, WrongTypesNameTheKeyAndTheReason) {
  Settings s;
  ReferenceContext ctx;
  ctx.file = "Levels/One";
  try {
    Json doc = Json::parse(R"({"inner": {"count": "seven"}})");
    FieldReader r(doc, &ctx);
    s.Fields(r);
    // FAIL records the failure and returns; it does not throw, so the catch below cannot swallow
    // it.
    FAIL() << "no error";
  } catch (const SerializationError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("Levels/One"), std::string::npos) << m;
    EXPECT_NE(m.find("inner.count"), std::string::npos) << m;
    EXPECT_NE(m.find("expected an integer"), std::string::npos) << m;
  }
}

TEST(Serialization, OutOfRangeNumbersAreErrorsNotConversions) {
  // These numbers fit a double but not a float, whose largest value is about 3.4e38.
  const char* cases[] = {R"({"speed": 1e300})", R"({"offset": {"x": -1e39}})", R"({"offset": [1, 2, 1e40]})"};
  for (const char* text : cases) {
    Settings s;
    EXPECT_THROW(FromJson(Json::parse(text), s), SerializationError) << text;
  }
  Tint t;
  EXPECT_THROW(FromJson(Json::parse(R"({"c": {"r": 300}})"), t), SerializationError);
  EXPECT_THROW(FromJson(Json::parse(R"({"c": {"g": -1}})"), t), SerializationError);
  FromJson(Json::parse(R"({"c": {"r": 255, "a": 0}})"), t);
  // Green and blue were absent and keep 2 and 3, which also shows that the refused -1 above left
  // green untouched.
  EXPECT_EQ(t.c, Color32(255, 2, 3, 0));
}

namespace {
// Nested(2, "[", "]") gives [[1]].
std::string Nested(int depth, const char* open, const char* close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}
std::string ErrorOfParse(const std::string& text) {
  try {
    ParseJsonText(text, "Some/File");
  } catch (const SerializationError& e) {
    return e.what();
  }
  // An empty result means nothing was thrown, and the callers' searches for a message then fail.
  return "";
}
}  // namespace

TEST(Serialization, ParsingRefusesDeepNestingAndHugeNumbersNamingTheFile) {
  // Just over the limit, for arrays, objects and a mix; brackets inside strings do not count.
  EXPECT_NO_THROW(ParseJsonText(Nested(kMaxJsonDepth, "[", "]"), "f"));
  EXPECT_NO_THROW(ParseJsonText("[\"" + std::string(1000, '[') + "\"]", "f"));
  // The string starts with an escaped quote, which must not be taken for its end, or the braces
  // after it would count as nesting.
  EXPECT_NO_THROW(ParseJsonText("[\"\\\"" + std::string(1000, '{') + "\"]", "f"));
  // Each unit of the mix opens two levels, so 256 / 2 + 1 = 129 units make 258.
  for (const std::string& text : {Nested(kMaxJsonDepth + 1, "[", "]"), Nested(kMaxJsonDepth + 1, "{\"a\":", "}"),
                                   Nested(kMaxJsonDepth / 2 + 1, "{\"c\":[", "]}")}) {
    std::string error = ErrorOfParse(text);
    EXPECT_NE(error.find("Some/File: arrays and objects nested deeper than 256"), std::string::npos) << error;
  }
  // 1e309 is above the largest double, about 1.8e308; the last two texts are cut short and empty.
  for (const char* text : {"1e309", R"({"money": -1e400})", "{", ""}) {
    std::string error = ErrorOfParse(text);
    // rfind with position 0 matches only at the start, so the message must begin with the file
    // name.
    EXPECT_EQ(error.rfind("Some/File: not valid JSON", 0), 0u) << text << ": " << error;
  }
}

TEST(Serialization, IntegersOutsideTheirTypeAreErrors) {
  // An int ends at 2147483647. The value 18446744073709551615 is the largest unsigned 64-bit
  // number, which a plain cast would turn into -1.
  for (const char* text : {R"({"inner": {"count": 1e30}})", R"({"inner": {"count": 3000000000}})",
                           R"({"inner": {"count": -3000000000}})", R"({"inner": {"count": 18446744073709551615}})",
                           R"({"mode": 99999999999})"}) {
    Settings s;
    try {
      FromJson(Json::parse(text), s);
      ADD_FAILURE() << text;
    } catch (const SerializationError& e) {
      EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
    }
  }
  Settings s;
  FromJson(Json::parse(R"({"inner": {"count": -2147483648}})"), s);
  // The lowest int is still accepted, so the range check includes its limit.
  EXPECT_EQ(s.inner.count, INT32_MIN);
  FromJson(Json::parse(R"({"inner": {"count": 7.6}})"), s);
  // Fractions are rounded to the nearest integer; cutting them off would give 7.
  EXPECT_EQ(s.inner.count, 8);
}

TEST(Serialization, NumbersThatAreNotFiniteAreRefusedOnWritingWithTheirKey) {
  // spoil puts one bad number into a default Settings, and key is the path the error must name,
  // with dots for members and [i] for list elements.
  struct Case {
    void (*spoil)(Settings&);
    const char* key;
  };
  const Case cases[] = {
      {[](Settings& s) { s.price = INFINITY; }, "key 'price'"},
      {[](Settings& s) { s.speed = NAN; }, "key 'speed'"},
      {[](Settings& s) { s.offset.y = -INFINITY; }, "key 'offset.y'"},
      {[](Settings& s) { s.tint.a = NAN; }, "key 'tint.a'"},
      {[](Settings& s) { s.list = {Inner(), Inner()}, s.list[1].values = {0, NAN}; }, "key 'list[1].values[1]'"},
  };
  for (const Case& c : cases) {
    Settings s;
    c.spoil(s);
    try {
      ToJson(s);
      ADD_FAILURE() << c.key;
    } catch (const SerializationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
  // A copy made in memory (Clone) carries them over as they are.
  ReferenceContext copy;
  // With this flag the writer lets through the numbers that ToJson refused above.
  copy.byTreeOrder = true;
  FieldWriter w(&copy);
  Settings odd;
  odd.speed = NAN;
  odd.offset.x = INFINITY;
  EXPECT_NO_THROW(odd.Fields(w));
  // NaN equals nothing, itself included, so only isnan can check it.
  EXPECT_TRUE(std::isnan(w.Document()["speed"].get<double>()));
  // The largest finite numbers are written and read back.
  Settings big;
  big.price = DBL_MAX;
  // The limit itself must pass the float range check, with its sign.
  big.speed = -FLT_MAX;
  Settings back;
  FromJson(ParseJsonText(ToJson(big).dump(), "f"), back);
  EXPECT_EQ(back.price, DBL_MAX);
  EXPECT_EQ(back.speed, -FLT_MAX);
}
