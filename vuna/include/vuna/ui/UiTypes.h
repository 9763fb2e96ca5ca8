#pragma once

namespace Osp { namespace Ui {

enum Orientation {
    ORIENTATION_PORTRAIT = 1,
    ORIENTATION_LANDSCAPE = 2,
    ORIENTATION_PORTRAIT_REVERSE = 3,
    ORIENTATION_LANDSCAPE_REVERSE = 4,
};

enum OrientationStatus {
    ORIENTATION_STATUS_NONE = 0,
    ORIENTATION_STATUS_PORTRAIT = 1,
    ORIENTATION_STATUS_LANDSCAPE = 2,
    ORIENTATION_STATUS_PORTRAIT_REVERSE = 3,
    ORIENTATION_STATUS_LANDSCAPE_REVERSE = 4,
};

enum TouchStatus {
    TOUCH_PRESSED,
    TOUCH_LONG_PRESSED,
    TOUCH_RELEASED,
    TOUCH_MOVED,
    TOUCH_DOUBLE_PRESSED,
    TOUCH_FOCUS_IN,
    TOUCH_FOCUS_OUT,
};

// The keys of a form's softkey bar, as the frame hands them to the windows
// above the form and then to the form (see Frame.h).
enum class BarKey {
    Softkey0,
    Softkey1,
    Option,
};

// What a touch listener learns besides the position.
struct TouchEventInfo {
    TouchStatus status = TOUCH_PRESSED;
    int startX = 0;  // where the touch began, in the control's coordinates
    int startY = 0;
};

namespace Controls {

enum LabelTextStyle {
    LABEL_TEXT_STYLE_NORMAL = 0,
    LABEL_TEXT_STYLE_BOLD = 1,
    LABEL_TEXT_STYLE_ITALIC = 2,
};

enum Softkey {
    SOFTKEY_0 = 0,  // left
    SOFTKEY_1 = 1,  // right
};

enum HorizontalAlignment {
    ALIGNMENT_LEFT = 0,
    ALIGNMENT_CENTER = 1,
    ALIGNMENT_RIGHT = 2,
};

// The two screens the simulated device can have.
enum ScreenProfile {
    SCREEN_PROFILE_HIGH,  // 480 x 800
    SCREEN_PROFILE_LOW,   // 240 x 400
};

}  // namespace Controls
}}  // namespace Osp::Ui
