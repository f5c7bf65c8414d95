// The exit dialog, the message box and the host's dialog drivers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <type_traits>

#include "dialog/DialogDrivers.h"
#include "frame/ExitDialog.h"
#include "frame/MyMessageBox.h"
#include "session/Logon.h"
#include "support/TestHome.h"

using Quillon::Host::DialogAnswer;
using Quillon::Host::DialogModel;
using Quillon::Host::DialogResult;
using Quillon::Host::ScriptedAnswer;
using Quillon::Host::ScriptedDialogDriver;
using Quillon::ORB::VERDAN::ExitDialog;
using Quillon::ORB::VERDAN::MyMessageBox;
using Quillon::ORB::VERDAN::ZEVUVLogon;

namespace {

// A dialog result cannot be read as a truth value or a number: "if (!dlg.DoModal())"
// took IDCANCEL (2) for success. It compares with IDOK and IDCANCEL only.
template <class A, class B, class = void>
struct Comparable : std::false_type {};
// Chosen over the false primary only when `A == B` is a valid expression; void_t turns a failed
// comparison into a substitution failure rather than an error, so the asserts below can test for
// operators that must not exist.
template <class A, class B>
struct Comparable<A, B, std::void_t<decltype(std::declval<A>() == std::declval<B>())>> : std::true_type {};
// There is no conversion to bool, implicit or explicit, so even the contextual conversion in `if
// (!dlg.DoModal())` does not compile.
static_assert(!std::is_convertible_v<DialogResult, bool>);
static_assert(!std::is_constructible_v<bool, DialogResult>);
// There is no route to or from int either: a result cannot be stored in, or made from, a raw
// number.
static_assert(!std::is_convertible_v<DialogResult, int>);
static_assert(!std::is_constructible_v<DialogResult, int>);
// Comparing with a bare int such as 2 is rejected, while comparing with DialogCode compiles; the
// next line checks both operand orders at compile time.
static_assert(!Comparable<DialogResult, int>::value);
static_assert(Comparable<DialogResult, DialogCode>::value);
static_assert(DialogResult(IDOK) == IDOK && IDCANCEL == DialogResult(IDCANCEL) && DialogResult(IDOK) != IDCANCEL);

// Each test gets a fresh scripted driver, so Shown() and Errors() hold only that test's dialogs;
// TearDown removes it before the host fixture is torn down.
class DialogTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    driver_ = std::make_shared<ScriptedDialogDriver>();
    Quillon::Host::SetDialogDriver(driver_);
  }
  void TearDown() override {
    Quillon::Host::SetDialogDriver(nullptr);
    HostFixture::TearDown();
  }
  // Button texts in the order the model lists them, which is the order the expected captions use.
  static std::vector<std::string> Captions(const DialogModel& m) {
    std::vector<std::string> out;
    for (const auto& b : m.buttons) out.push_back(b.text);
    return out;
  }
  std::shared_ptr<ScriptedDialogDriver> driver_;
};

// Each case queues one answer and shows the dialog once; Enter gives 2, like pressing 退出, while
// Escape and the close box give 0, like 取消.
TEST_F(DialogTest, RelogonAnswers) {
  struct Case {
    const char* what;
    ScriptedAnswer answer;
    long result;
  } cases[] = {
      {"退出", ScriptedAnswer::PressText("退出"), 2}, {"重新登录", ScriptedAnswer::PressText("重新登录"), 1},
      {"取消", ScriptedAnswer::PressText("取消"), 0}, {"Escape", ScriptedAnswer::Escape(), 0},
      {"close box", ScriptedAnswer::Close(), 0},      {"Enter", ScriptedAnswer::Enter(), 2},
  };
  for (const auto& c : cases) {
    // The answer is queued before the call because the scripted driver takes one answer for each
    // dialog it shows.
    driver_->Push(c.answer);
    EXPECT_EQ(ZEVUVLogon::Relogon(), c.result) << c.what;
  }
  EXPECT_TRUE(driver_->Errors().empty());
  auto shown = driver_->Shown();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0].templateId, 6495);
  EXPECT_EQ(shown[0].texts, std::vector<std::string>{"是否退出终端？"});
  // The buttons are listed as 退出, 重新登录, 取消, but their ids are 1002, 1001, 1003, so position and id
  // differ for the first two.
  EXPECT_EQ(Captions(shown[0]), (std::vector<std::string>{"退出", "重新登录", "取消"}));
  EXPECT_EQ(shown[0].buttons[1].id, 1001);
  EXPECT_EQ(shown[0].buttons[0].id, 1002);
  EXPECT_EQ(shown[0].buttons[2].id, 1003);
}

// With no driver installed the dialog is not shown, and Relogon takes the cancel result, 0.
TEST_F(DialogTest, RelogonWithoutADriverIsCancelled) {
  Quillon::Host::SetDialogDriver(nullptr);
  EXPECT_EQ(ZEVUVLogon::Relogon(), 0);
  EXPECT_TRUE(HasLine("[Dialog] no dialog driver, \"\" closed"));
}

// The same object is shown twice, and the flag is set on every run, not only when relogon is
// pressed.
TEST_F(DialogTest, ExitDialogFlagFollowsTheLastChoice) {
  ExitDialog dialog;
  driver_->Push(ScriptedAnswer::Press(ExitDialog::kIdRelogon));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.IsRelogon());
  // Shown again and cancelled: the earlier choice does not linger.
  driver_->Push(ScriptedAnswer::Escape());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(dialog.IsRelogon());
}

// Empty text and caption fall back to a set text and to 提示. Style 1 gives 确定 and 取消, while styles
// 0 and 5 give 确定 alone. Enter means IDOK, and Escape or the close box means IDCANCEL.
TEST_F(DialogTest, MessageBoxTextsButtonsAndResults) {
  struct Case {
    const char* text;
    const char* caption;
    int style;
    ScriptedAnswer answer;
    DialogCode result;
    std::string shownText, shownCaption;
    std::vector<std::string> buttons;
  } cases[] = {
      {"", "", 0, ScriptedAnswer::Enter(), IDOK, "目前您的已选指标已满 请重新选择", "提示", {"确定"}},
      {"保存方案？", "方案", 1, ScriptedAnswer::PressText("确定"), IDOK, "保存方案？", "方案", {"确定", "取消"}},
      {"保存方案？", "方案", 1, ScriptedAnswer::PressText("取消"), IDCANCEL, "保存方案？", "方案", {"确定", "取消"}},
      {"x", "", 1, ScriptedAnswer::Escape(), IDCANCEL, "x", "提示", {"确定", "取消"}},
      {"x", "", 0, ScriptedAnswer::Close(), IDCANCEL, "x", "提示", {"确定"}},
      {"x", "", 5, ScriptedAnswer::Enter(), IDOK, "x", "提示", {"确定"}},
  };
  for (const auto& c : cases) {
    MyMessageBox box(c.text, c.caption, c.style);
    driver_->Push(c.answer);
    EXPECT_EQ(box.DoModal(), c.result) << c.text << " style " << c.style;
    // Copied from the latest dialog the driver recorded, which is the one this case showed.
    DialogModel shown = driver_->Shown().back();
    EXPECT_EQ(shown.templateId, 6499);
    EXPECT_EQ(shown.title, c.shownCaption);
    EXPECT_EQ(shown.texts, std::vector<std::string>{c.shownText});
    EXPECT_EQ(Captions(shown), c.buttons);
  }
  EXPECT_TRUE(driver_->Errors().empty());
}

// ShowNotice returns no result; each of the three answers closes it without a driver error, and
// each call adds one shown dialog.
TEST_F(DialogTest, NoticeIsShownAndEveryWayOutClosesIt) {
  for (const ScriptedAnswer& answer : {ScriptedAnswer::Enter(), ScriptedAnswer::Escape(), ScriptedAnswer::Close()}) {
    driver_->Push(answer);
    MyMessageBox("导出数据失败", "", MyMessageBox::kStyleOk).ShowNotice();
    ASSERT_FALSE(driver_->Shown().empty());
    EXPECT_EQ(driver_->Shown().back().texts, std::vector<std::string>{"导出数据失败"});
    EXPECT_EQ(Captions(driver_->Shown().back()), std::vector<std::string>{"确定"});
  }
  EXPECT_EQ(driver_->Shown().size(), 3u);
  EXPECT_TRUE(driver_->Errors().empty());
  std::ostringstream printed;
  // The stream operator prints the code's name, not its number.
  printed << DialogResult(IDOK) << " " << DialogResult(IDCANCEL);
  EXPECT_EQ(printed.str(), "IDOK IDCANCEL");
}

// The 42 by 42 icon starts 20 from the left and has equal space above and below it within the
// content rectangle.
TEST_F(DialogTest, MessageBoxLayout) {
  RECT icon = MyMessageBox::IconRect();
  EXPECT_EQ(icon.left, 20);
  EXPECT_EQ(icon.right - icon.left, 42);
  EXPECT_EQ(icon.bottom - icon.top, 42);
  RECT content = MyMessageBox::ContentRect();
  EXPECT_EQ((icon.top - content.top), (content.bottom - icon.bottom));
}

// An answer that names a button the model lacks, or a missing answer, closes the dialog as
// IDCANCEL and records an error that names the dialog's title.
TEST_F(DialogTest, ScriptedAnswersThatDoNotFitTheModelCloseIt) {
  MyMessageBox box("x", "", 0);  // one button
  driver_->Push(ScriptedAnswer::Press(MyMessageBox::kIdCancel));
  EXPECT_EQ(box.DoModal(), IDCANCEL);
  EXPECT_EQ(box.DoModal(), IDCANCEL);  // nothing scripted
  ASSERT_EQ(driver_->Errors().size(), 2u);
  EXPECT_EQ(driver_->Errors()[0], "\"提示\": no button 1002");
  EXPECT_EQ(driver_->Errors()[1], "\"提示\": no answer left");
}

// Two text fields, one choice of three options starting at index 0, two checks (false, true), and
// buttons 1 and 2 as default and cancel.
DialogModel ParameterModel() {
  DialogModel m;
  m.title = "参数设置";
  m.texts = {"报告期"};
  m.fields = {{11, "起始日期", "20240101"}, {12, "截止日期", "20241231"}};
  m.choices = {{21, "周期", {"年报", "中报", "季报"}, 0}};
  m.checks = {{31, "同比", false}, {32, "复权", true}};
  m.buttons = {{1, "确定"}, {2, "取消"}};
  m.defaultButton = 1;
  m.cancelButton = 2;
  return m;
}

TEST_F(DialogTest, ScriptedDriverReturnsTheChangedStates) {
  // The answer lists values in the model's order, not by id: field 12 is the second entry, and
  // choice index 2 is the third option.
  driver_->Push(ScriptedAnswer::Press(1).Field(12, "20240630").Choose(21, 2).Check(31, true).Check(32, false));
  DialogAnswer a = Quillon::Host::RunModalDialog(ParameterModel());
  EXPECT_EQ(a.how, DialogAnswer::How::Button);
  EXPECT_EQ(a.button, 1);
  EXPECT_EQ(a.fields, (std::vector<std::string>{"20240101", "20240630"}));
  EXPECT_EQ(a.choices, std::vector<int>{2});
  EXPECT_EQ(a.checks, (std::vector<bool>{true, false}));

  // Cancelled: the initial states come back, whatever was typed.
  driver_->Push(ScriptedAnswer::Escape().Field(11, "x"));
  a = Quillon::Host::RunModalDialog(ParameterModel());
  EXPECT_EQ(a.how, DialogAnswer::How::Escape);
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(a.fields, (std::vector<std::string>{"20240101", "20241231"}));

  // Option 3 lies past the last index, 2, so the answer is refused: the dialog is closed and the
  // error names the choice.
  driver_->Push(ScriptedAnswer::Press(1).Choose(21, 3));
  a = Quillon::Host::RunModalDialog(ParameterModel());
  EXPECT_EQ(a.how, DialogAnswer::How::Close);
  EXPECT_EQ(driver_->Errors().back(), "\"参数设置\": choice 21 has no option 3");
}

// Runs the terminal driver over the given input; returns the answer and what it
// printed.
DialogAnswer RunTerminal(const DialogModel& model, const std::string& input, std::string& printed) {
  // Empty input opens /dev/null, so the driver meets end of input at once instead of reading a
  // zero-length memory stream.
  FILE* in = input.empty() ? fopen("/dev/null", "r") : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  char* outBuf = nullptr;
  size_t outLen = 0;
  FILE* out = open_memstream(&outBuf, &outLen);
  Quillon::Host::TerminalDialogDriver driver(in, out);
  DialogAnswer a = driver.Run(model);
  // The memory stream's buffer and length are final only after fclose, so the output is copied
  // after that call and the buffer is then released with free.
  fclose(in);
  fclose(out);
  printed.assign(outBuf, outLen);
  free(outBuf);
  return a;
}

// Read line by line: a blank keeps 20240101, then 20240630 is set. 9 names no option; since the
// result is index 2, the 3 after it picks 季报. y sets 同比, a blank keeps 复权 true, and 2 picks button
// 2.
TEST_F(DialogTest, TerminalDriverReadsTheAnswers) {
  std::string printed;
  // Fields, choice, checks, then the button; blank lines keep the defaults.
  DialogAnswer a = RunTerminal(ParameterModel(), "\n20240630\n9\n3\ny\n\n2\n", printed);
  EXPECT_EQ(a.how, DialogAnswer::How::Button);
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(a.fields, (std::vector<std::string>{"20240101", "20240630"}));
  EXPECT_EQ(a.choices, std::vector<int>{2});
  EXPECT_EQ(a.checks, (std::vector<bool>{true, true}));
  EXPECT_NE(printed.find("== 参数设置 =="), std::string::npos) << printed;
  EXPECT_NE(printed.find("  [1] 确定 (Enter)"), std::string::npos) << printed;

  // On the exit dialog's model, a blank line takes the default button kIdExit, and both esc and
  // end of input answer as Escape.
  ExitDialog exit;
  a = RunTerminal(exit.BuildModel(), "\n", printed);
  EXPECT_EQ(a.button, ExitDialog::kIdExit);
  EXPECT_NE(printed.find("是否退出终端？"), std::string::npos);
  a = RunTerminal(exit.BuildModel(), "esc\n", printed);
  EXPECT_EQ(a.how, DialogAnswer::How::Escape);
  EXPECT_EQ(a.button, ExitDialog::kIdCancel);
  a = RunTerminal(exit.BuildModel(), "", printed);  // end of input
  EXPECT_EQ(a.how, DialogAnswer::How::Escape);
  // 0 and abc name no button, so the question is asked again; 2 picks the second button, relogon.
  a = RunTerminal(exit.BuildModel(), "0\nabc\n2\n", printed);  // re-asked until valid
  EXPECT_EQ(a.button, ExitDialog::kIdRelogon);
}

}  // namespace
