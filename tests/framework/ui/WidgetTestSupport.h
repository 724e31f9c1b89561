#pragma once
// The pointer pipeline of the input tests with one widget in front of the full-screen receiver,
// and taps on its buttons, on the tests' 1080 x 1920 screen.
#include "framework/InputTestSupport.h"
#include "framework/ui/UiButton.h"

namespace widget_test {

// `widget` takes part in the module's hit tests, laid out on the screen.
template <class Widget>
class WidgetFixture : public input_test::PipelineFixture {
 protected:
  static constexpr float kScreenHeight = 1920;
  Widget widget;

  void SetUp() override {
    PipelineFixture::SetUp();
    widget.AttachTo(*module);
    widget.Layout(Velbo::UiLayout(1080, (int)kScreenHeight));
  }
  void TearDown() override {
    widget.DetachFrom(*module);
    PipelineFixture::TearDown();
  }

  // The middle of a button as an Input position (origin bottom-left).
  static Vector2 InputPositionOf(const Velbo::UiButton& button) {
    Vector2 c = button.rect.Center();
    return Vector2(c.x, kScreenHeight - 1 - c.y);
  }
  // Finger 0 down and up at an Input position, one frame each.
  void Tap(Vector2 inputPosition) {
    Frame([&] { Input::InjectPointer(0, true, inputPosition); });
    Frame([&] { Input::InjectPointer(0, false, inputPosition); });
  }
  void Tap(const Velbo::UiButton& button) { Tap(InputPositionOf(button)); }
};

}  // namespace widget_test
