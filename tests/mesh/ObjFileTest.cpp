/*
 * Checks that a cube in OBJ text keeps its faces and volume through parsing, formatting and
 * reparsing, and that bad faces or an unreadable path throw.
 */
#include "mesh/ObjFile.h"

#include <gtest/gtest.h>

TEST(ObjFile, ReadsPolygonsWithEveryIndexFormAndWritesThemBack) {
  // Negative indices count back from the latest vertex: with eight read, -5 -1 -2 -6 means 4 8 7
  // 3.
  const char* text =
      "# unit cube\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nvt 0 0\n"
      "f 1 4 3 2\nf 5/1 6/1 7/1 8/1\nf 1//1 2//1 6//1 5//1\nf -5/1/1 -1/1/1 -2/1/1 -6/1/1\n"
      "f 1 5 8 4\nf 2 3 7 6\n";
  auto m = ObjFile::Parse(text, "cube");
  EXPECT_EQ(m->FaceCount(), 6);
  EXPECT_TRUE(m->IsClosed(true));
  EXPECT_FLOAT_EQ(m->CalcVolume(), 1.0f);
  auto again = ObjFile::Parse(ObjFile::Format(*m), "again");
  EXPECT_EQ(again->FaceCount(), 6);
  EXPECT_FLOAT_EQ(again->CalcVolume(), 1.0f);
}

TEST(ObjFile, RejectsMissingPositionsWithTheLine) {
  try {
    ObjFile::Parse("v 0 0 0\nv 1 0 0\nf 1 2 3\n", "bad.obj");
    // Reached only if Parse returns; without it a missing exception would pass unnoticed.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "bad.obj:3: face index out of range");
  }
  EXPECT_THROW(ObjFile::Parse("v 0 0 0\nf 1 x 1\n", "bad.obj"), std::runtime_error);
  EXPECT_THROW(ObjFile::Read("/nonexistent/file.obj"), std::runtime_error);
}
