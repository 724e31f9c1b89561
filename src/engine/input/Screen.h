#pragma once
// The screen's size in pixels, set by the window every frame (or by a headless run), read by input
// code on every use so that a rotation or resize takes effect at once.

class Screen {
 public:
  static int Width() { return width; }
  static int Height() { return height; }
  // Pixels per window coordinate of SDL's mouse events: 1 unless the window is high-DPI.
  static float PixelsPerPoint() { return pixelsPerPoint; }

  static void SetSize(int widthPixels, int heightPixels) {
    width = widthPixels;
    height = heightPixels;
  }
  static void SetPixelsPerPoint(float value) { pixelsPerPoint = value; }

 private:
  // A portrait phone until the window or the headless run says otherwise.
  static inline int width = 1080;
  static inline int height = 1920;
  static inline float pixelsPerPoint = 1;
};
