// The main window, TForm1, described once as data: its caption, size and
// font, and every control's kind, parent, place, text, font, colours,
// alignment and tab position. Each front end builds its window from this
// alone, so the Qt and the Win32 window cannot drift apart. No toolkit here.
//
// Places are left, top, width and height in pixels inside the parent's
// client area, at 96 pixels per inch. Every font is in the GB2312 character
// set. Texts are UTF-8, exactly as the window shows them.
#ifndef FORM_TFORM1_H_
#define FORM_TFORM1_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace form {

enum class ControlKind : std::uint8_t {
  kLabel,
  kGroupBox,
  kButton,
  kBitmapButton,  // carries no picture: looks and acts like a button
  kEdit,
  kDatePicker,
  kTimePicker,
};

// Whether a control of `kind` takes the keyboard focus (and so a tab stop).
constexpr bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::kLabel && kind != ControlKind::kGroupBox;
}

struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Font {
  std::string_view face{};
  int pixel_height = 0;  // character height, not cell height
  bool bold = false;
  bool underline = false;
};

enum class FontSource : std::uint8_t {
  kOwn,     // the row's `font`
  kParent,  // the parent's font (the window's when the parent is the window)
  kWindow,  // the window's default font
};

enum class ColourSource : std::uint8_t {
  kNone,        // no colour of its own: the parent's background shows
  kWindowText,  // the system's window-text colour
  kButtonFace,  // the system's button-face colour
  kRgb,         // `rgb`
};

struct Colour {
  ColourSource source = ColourSource::kNone;
  std::uint32_t rgb = 0;  // 0xRRGGBB, when `source` is kRgb
};

constexpr Colour Rgb(std::uint32_t rgb) { return {ColourSource::kRgb, rgb}; }

inline constexpr Colour kNoColour{};
inline constexpr Colour kWindowText{ColourSource::kWindowText, 0};
inline constexpr Colour kButtonFace{ColourSource::kButtonFace, 0};
inline constexpr Colour kBlack = Rgb(0x000000);
inline constexpr Colour kBlue = Rgb(0x0000FF);
inline constexpr Colour kRed = Rgb(0xFF0000);
inline constexpr Colour kPurple = Rgb(0x800080);
inline constexpr Colour kNavy = Rgb(0x000080);
inline constexpr Colour kGreen = Rgb(0x008000);
inline constexpr Colour kSilver = Rgb(0xC0C0C0);
inline constexpr Colour kMoneyGreen = Rgb(0xC0DCC0);
inline constexpr Colour kWhite = Rgb(0xFFFFFF);

enum class HorizontalAlignment : std::uint8_t { kLeft, kCentre, kRight };
enum class VerticalAlignment : std::uint8_t { kTop, kCentre };

enum class Border : std::uint8_t {
  kStandard,  // the kind's usual border (sunken for edit boxes)
  kFlat,      // a single flat line
};

// The handlers that TForm1's buttons call, each under TForm1's own name and
// with its enumerator of Handler: the one list from which Handler and every
// front end's handler members come.
#define FORM_TFORM1_CLICK_HANDLERS(X) \
  X(kButton1Click, Button1Click)      \
  X(kButton3Click, Button3Click)      \
  X(kBitBtn1Click, BitBtn1Click)      \
  X(kBitBtn2Click, BitBtn2Click)      \
  X(kBitBtn3Click, BitBtn3Click)      \
  X(kBitBtn5Click, BitBtn5Click)      \
  X(kBitBtn6Click, BitBtn6Click)      \
  X(kBitBtn7Click, BitBtn7Click)      \
  X(kBitBtn8Click, BitBtn8Click)      \
  X(kBitBtn9Click, BitBtn9Click)      \
  X(kCmdExitClick, cmdExitClick)

// The handler a button's click calls.
enum class Handler : std::uint8_t {
  kNone,
#define FORM_HANDLER_ENUMERATOR(enumerator, name) enumerator,
  FORM_TFORM1_CLICK_HANDLERS(FORM_HANDLER_ENUMERATOR)
#undef FORM_HANDLER_ENUMERATOR
};

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

inline constexpr int kNoTabStop = -1;

struct Control {
  std::string_view name{};
  ControlKind kind = ControlKind::kLabel;
  std::string_view parent{};  // a group box's name; empty: the window
  Place place{};
  // A label's, group box's or button's caption; an edit box's default
  // contents.
  std::string_view text{};
  FontSource font_source = FontSource::kOwn;
  Font font{};  // when `font_source` is kOwn
  Colour text_colour = kWindowText;
  Colour background = kNoColour;
  HorizontalAlignment horizontal = HorizontalAlignment::kLeft;
  VerticalAlignment vertical = VerticalAlignment::kTop;
  bool word_wrap = false;
  // Among the parent's children; a group box's children come in its place.
  int tab_position = kNoTabStop;
  Handler on_click = Handler::kNone;
  // The label that names an edit box or picker, for accessibility.
  std::string_view labelled_by{};
  Border border = Border::kStandard;
  // The height stays as given instead of following the font.
  bool fixed_height = false;
  Date latest_date{};         // date picker: the latest selectable date
  TimeOfDay time_of_day{};    // time picker: its value at start
  std::string_view format{};  // time picker: its display format
};

struct Window {
  std::string_view name{};
  std::string_view caption{};
  int client_width = 0;
  int client_height = 0;
  Font font{};
  Colour text_colour = kWindowText;
  Colour background = kButtonFace;
};

inline constexpr Window kTForm1{
    .name = "Form1",
    .caption = "演示程序 DEMO",
    .client_width = 955,
    .client_height = 590,
    .font = {"宋体", 12},
};

namespace internal {
using enum ControlKind;
using enum Handler;
inline constexpr Font kSong14{"宋体", 14};
inline constexpr HorizontalAlignment kRight = HorizontalAlignment::kRight;
inline constexpr HorizontalAlignment kCentreH = HorizontalAlignment::kCentre;
inline constexpr VerticalAlignment kCentreV = VerticalAlignment::kCentre;
}  // namespace internal

// In the order the window creates them: a parent before its children, and
// a later control above an earlier one where they overlap.
inline constexpr std::array kTForm1Controls = [] {
  using namespace internal;  // NOLINT(google-build-using-namespace)
  return std::array<Control, 35>{{
      {.name = "Label1",
       .kind = kLabel,
       .place = {0, 0, 955, 49},
       .text = "门锁接口函数例程DEMO（新系统0925版）",
       .font = {"隶书", 35},
       .text_colour = kBlue,
       .horizontal = kCentreH,
       .vertical = kCentreV},
      {.name = "GroupBox1",
       .kind = kGroupBox,
       .place = {8, 48, 345, 73},
       .text = "USB口操作",
       .font = kSong14,
       .text_colour = kPurple,
       .tab_position = 0},
      {.name = "Button1",
       .kind = kButton,
       .parent = "GroupBox1",
       .place = {16, 24, 313, 33},
       .text = "第一步：打开端口[initializeUSB]",
       .font_source = FontSource::kParent,
       .tab_position = 0,
       .on_click = kButton1Click},
      {.name = "Label10",
       .kind = kLabel,
       .place = {360, 64, 113, 20},
       .text = "酒店标识[coID]",
       .font = kSong14,
       .text_colour = kBlack,
       .horizontal = kRight},
      {.name = "edt_coID",
       .kind = kEdit,
       .place = {480, 66, 97, 20},
       .text = "0",
       .font = {"宋体", 12, true},
       .tab_position = 3,
       .labelled_by = "Label10"},
      {.name = "Button3",
       .kind = kButton,
       .place = {360, 88, 217, 25},
       .text = "从现有卡片读取酒店标识",
       .font_source = FontSource::kWindow,
       .tab_position = 4,
       .on_click = kButton3Click},
      {.name = "BitBtn6",
       .kind = kBitmapButton,
       .place = {600, 56, 321, 33},
       .text = "读DLL的版本号[GetDLLVersion]",
       .font = kSong14,
       .tab_position = 6,
       .on_click = kBitBtn6Click},
      {.name = "cmdExit",
       .kind = kBitmapButton,
       .place = {600, 88, 321, 33},
       .text = "退出",
       .font = kSong14,
       .tab_position = 8,
       .on_click = kCmdExitClick},
      {.name = "GroupBox2",
       .kind = kGroupBox,
       .place = {8, 128, 561, 241},
       .text = "客人卡信息[注：以下输入框没有做有效性检查，请按提示输入]",
       .font = kSong14,
       .text_colour = kPurple,
       .tab_position = 1},
      {.name = "Label13",
       .kind = kLabel,
       .parent = "GroupBox2",
       .place = {16, 40, 169, 25},
       .text = "锁号[LockNo]",
       .font = kSong14,
       .text_colour = kBlack,
       .horizontal = kRight,
       .vertical = kCentreV},
      {.name = "edt_LockNo",
       .kind = kEdit,
       .parent = "GroupBox2",
       .place = {184, 40, 97, 24},
       .text = "01020A",
       .font = {"Arial", 16, true},
       .tab_position = 0,
       .labelled_by = "Label13"},
      {.name = "Label5",
       .kind = kLabel,
       .parent = "GroupBox2",
       .place = {8, 64, 545, 25},
       .text = "锁号，必须以门锁软件-房间定义 "
               "最后一列为准。新的门锁软件可以导出锁号",
       .font = kSong14,
       .text_colour = kRed,
       .background = kMoneyGreen,
       .horizontal = kCentreH,
       .vertical = kCentreV},
      {.name = "Label9",
       .kind = kLabel,
       .parent = "GroupBox2",
       .place = {8, 112, 169, 25},
       .text = "退房时间[eTime]",
       .font = kSong14,
       .text_colour = kBlack,
       .horizontal = kRight},
      {.name = "DateTimePicker1",
       .kind = kDatePicker,
       .parent = "GroupBox2",
       .place = {184, 112, 121, 22},
       .font_source = FontSource::kParent,
       .tab_position = 2,
       .labelled_by = "Label9",
       .latest_date = {2049, 12, 31}},
      {.name = "DateTimePicker2",
       .kind = kTimePicker,
       .parent = "GroupBox2",
       .place = {312, 112, 73, 22},
       .font_source = FontSource::kParent,
       .tab_position = 3,
       .labelled_by = "Label9",
       .time_of_day = {12, 34, 56},
       .format = "HH:mm"},
      {.name = "Label7",
       .kind = kLabel,
       .parent = "GroupBox2",
       .place = {16, 160, 169, 17},
       .text = "客人代[Dai]",
       .font = kSong14,
       .text_colour = kBlack,
       .horizontal = kRight},
      {.name = "edt_Dai",
       .kind = kEdit,
       .parent = "GroupBox2",
       .place = {184, 160, 41, 20},
       .text = "1",
       .font = {"宋体", 12, true},
       .tab_position = 1,
       .labelled_by = "Label7"},
      {.name = "Label8",
       .kind = kLabel,
       .parent = "GroupBox2",
       .place = {232, 160, 73, 22},
       .text = "（1-255）",
       .font = kSong14,
       .text_colour = kNavy},
      {.name = "Label4",
       .kind = kLabel,
       .parent = "GroupBox2",
       .place = {8, 192, 545, 41},
       .text = "客人代，用于后卡覆盖前卡，同一批次的客人DAI相同，"
               "下一批次的客人DAI+1，到256回到1",
       .font = {"宋体", 13},
       .text_colour = kNavy,
       .horizontal = kCentreH,
       .word_wrap = true},
      {.name = "Label17",
       .kind = kLabel,
       .place = {8, 376, 169, 24},
       .text = "卡数据[cardHexStr]",
       .font = {"宋体", 16},
       .horizontal = kRight},
      {.name = "edt_CardData",
       .kind = kEdit,
       .place = {8, 400, 561, 33},
       .font = {"Arial", 16, true},
       .text_colour = kBlack,
       .background = kWhite,
       .tab_position = 7,
       .labelled_by = "Label17",
       .border = Border::kFlat,
       .fixed_height = true},
      {.name = "GroupBox3",
       .kind = kGroupBox,
       .place = {8, 448, 561, 121},
       .text = "使用说明",
       .font = kSong14,
       .text_colour = kPurple,
       .tab_position = 2},
      {.name = "Label2",
       .kind = kLabel,
       .parent = "GroupBox3",
       .place = {16, 24, 465, 25},
       .text = "1,USB端口打开之后，才能进行发卡读卡等操作；   ",
       .font = kSong14,
       .text_colour = kNavy},
      {.name = "Label3",
       .kind = kLabel,
       .parent = "GroupBox3",
       .place = {16, 56, 465, 25},
       .text = "2,按说明正确填写相应信息是能否发卡成功的关键步骤； ",
       .font = kSong14,
       .text_colour = kGreen},
      {.name = "Label20",
       .kind = kLabel,
       .parent = "GroupBox3",
       .place = {16, 88, 465, 20},
       .text = "3,读DLL版本为测试动态库，不涉及端口操作。",
       .font = kSong14,
       .text_colour = kGreen},
      {.name = "GroupBox4",
       .kind = kGroupBox,
       .place = {576, 128, 361, 305},
       .text = "最常用函数",
       .font_source = FontSource::kWindow,
       .tab_position = 5},
      {.name = "BitBtn1",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {16, 16, 329, 33},
       .text = "蜂鸣[Buzzer]",
       .font = kSong14,
       .tab_position = 0,
       .on_click = kBitBtn1Click},
      {.name = "BitBtn3",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {16, 56, 329, 33},
       .text = "读取卡数据[ReadCard]",
       .font = kSong14,
       .text_colour = kBlue,
       .tab_position = 1,
       .on_click = kBitBtn3Click},
      {.name = "BitBtn2",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {16, 96, 329, 33},
       .text = "制宾客卡[GuestCard]",
       .font = kSong14,
       .text_colour = kBlue,
       .tab_position = 2,
       .on_click = kBitBtn2Click},
      {.name = "BitBtn5",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {16, 136, 329, 33},
       .text = "注销卡片[CardErase]",
       .font = kSong14,
       .tab_position = 3,
       .on_click = kBitBtn5Click},
      {.name = "BitBtn7",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {8, 192, 337, 33},
       .text = "读取卡片类型[GetCardTypeByCardDataStr]",
       .font = kSong14,
       .tab_position = 4,
       .on_click = kBitBtn7Click},
      {.name = "BitBtn8",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {8, 224, 337, 33},
       .text = "读取客人卡锁号[GetGuestLockNoByCardDataStr]",
       .font = kSong14,
       .tab_position = 5,
       .on_click = kBitBtn8Click},
      {.name = "BitBtn9",
       .kind = kBitmapButton,
       .parent = "GroupBox4",
       .place = {8, 256, 337, 33},
       .text = "读取客人离店时间[GetGuestETimeByCardDataStr]",
       .font = kSong14,
       .tab_position = 6,
       .on_click = kBitBtn9Click},
      {.name = "Label6",
       .kind = kLabel,
       .place = {576, 440, 361, 41},
       .text = "温馨提示",
       .font = {"宋体", 24, true, true},
       .text_colour = kRed,
       .background = kSilver,
       .horizontal = kCentreH,
       .vertical = kCentreV,
       .word_wrap = true},
      {.name = "Label14",
       .kind = kLabel,
       .place = {576, 480, 361, 97},
       .text = "请先用 门锁软件 发卡，确保发卡器与卡片是OK的，"
               "不要关闭门锁软件，然后打开本例程DEMO测试接口，谢谢！",
       .font = {"楷体", 20},
       .text_colour = kBlue,
       .background = kSilver,
       .horizontal = kCentreH,
       .word_wrap = true},
  }};
}();

// The row named `name`, or nullptr.
constexpr const Control* FindControl(std::string_view name) {
  for (const Control& control : kTForm1Controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

// The row named `name`. Only where a constant is required: a name that is
// no row of the description then fails to compile.
consteval const Control& Row(std::string_view name) {
  for (const Control& control : kTForm1Controls) {
    if (control.name == name) return control;
  }
  throw "not a control of TForm1";
}

// The font `control` draws with, "as parent" and "window font" resolved.
constexpr Font FontOf(const Control& control) {
  switch (control.font_source) {
    case FontSource::kOwn:
      return control.font;
    case FontSource::kWindow:
      return kTForm1.font;
    case FontSource::kParent:
      break;
  }
  const Control* parent = FindControl(control.parent);
  return parent == nullptr ? kTForm1.font : FontOf(*parent);
}

namespace internal {

inline constexpr std::size_t kFocusableCount = [] {
  std::size_t count = 0;
  for (const Control& control : kTForm1Controls) {
    if (TakesFocus(control.kind)) ++count;
  }
  return count;
}();

// Appends the focusable controls under `parent` in tab order: its children
// by tab position, a group box's own children in the group box's place.
constexpr void AppendInTabOrder(
    std::string_view parent,
    std::array<std::string_view, kFocusableCount>& order, std::size_t& size) {
  for (int position = 0; std::cmp_less(position, kTForm1Controls.size());
       ++position) {
    for (const Control& control : kTForm1Controls) {
      if (control.parent != parent || control.tab_position != position) {
        continue;
      }
      if (control.kind == ControlKind::kGroupBox) {
        AppendInTabOrder(control.name, order, size);
      } else if (TakesFocus(control.kind)) {
        order.at(size++) = control.name;
      }
    }
  }
}

}  // namespace internal

// The names of the controls that take the focus, in the order Tab visits
// them.
constexpr std::array<std::string_view, internal::kFocusableCount> TabOrder() {
  std::array<std::string_view, internal::kFocusableCount> order{};
  std::size_t size = 0;
  internal::AppendInTabOrder({}, order, size);
  return order;
}

// Not a control of the window's own: the note that says a library call has
// not answered yet. It sits in the free strip right of Label17 and above
// edt_CardData, so it covers nothing and takes nothing's place.
inline constexpr Place kUnansweredNotePlace{184, 376, 385, 22};
inline constexpr Font kUnansweredNoteFont{"宋体", 14};
inline constexpr Colour kUnansweredNoteColour = kRed;

namespace internal {

// What a front end relies on: unique names, each parent a group box made
// before its children, tab stops exactly on the focusable controls and
// group boxes, unique among siblings.
constexpr bool IsWellFormed() {
  for (std::size_t i = 0; i < kTForm1Controls.size(); ++i) {
    const Control& control = kTForm1Controls.at(i);
    const bool has_tab_stop = control.tab_position != kNoTabStop;
    if (has_tab_stop !=
        (TakesFocus(control.kind) || control.kind == ControlKind::kGroupBox)) {
      return false;
    }
    bool parent_made = control.parent.empty();
    for (std::size_t j = 0; j < kTForm1Controls.size(); ++j) {
      const Control& other = kTForm1Controls.at(j);
      if (j != i && other.name == control.name) return false;
      if (j < i && other.name == control.parent &&
          other.kind == ControlKind::kGroupBox) {
        parent_made = true;
      }
      if (j != i && has_tab_stop && other.parent == control.parent &&
          other.tab_position == control.tab_position) {
        return false;
      }
    }
    if (!parent_made) return false;
  }
  return true;
}

constexpr bool Overlap(const Place& a, const Place& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width &&
         a.top < b.top + b.height && b.top < a.top + a.height;
}

// The note overlaps none of the window's own controls.
constexpr bool NoteCoversNothing() {
  return std::ranges::none_of(kTForm1Controls, [](const Control& control) {
    return control.parent.empty() &&
           Overlap(control.place, kUnansweredNotePlace);
  });
}

static_assert(IsWellFormed());
static_assert(NoteCoversNothing());
static_assert(!TabOrder().back().empty());

}  // namespace internal

}  // namespace form

#endif  // FORM_TFORM1_H_
