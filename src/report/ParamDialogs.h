// Parameter dialogs of report indicators. Each dialog is a model: it is built
// from the indicator (shared ReportIndexData), describes its controls to the
// host's dialog driver, reads the answer back into its state, and on OK writes
// the parameters. Cancel changes nothing.
//
//   ReportDataDialog dlg(index);
//   if (dlg.DoModal() == IDOK) ...       // or ShowParamDialog(index)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "report/ReportIndexData.h"
#include "report/ReportParamClock.h"
#include "report/ReportParamKind.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

constexpr COLORREF kParamDialogBackground = 0xF5F5F5;
// What the report-date dialog writes to "type" and "Source" whenever the indicator
// has them: the statement type and the data source, no choice of the user's.
constexpr const char* kReportDateStatementType = "071001";
constexpr const char* kReportDateSource = "033003";

// Control ids of the dialog models.
enum : int {
  kIdDate = 1001,          // date picker (text "yyyymmdd")
  kIdReportChoice = 2001,  // report-period / preset choices
  kIdYearBox = 2002,       // custom year box
  kIdPeriodCombo = 2003,   // custom period combo
  kIdYearCombo = 3001,
  kIdLatestChoice = 4001,  // CapitalDateDlg: latest or a date
  kIdCurrencyCombo = 5004,
};

// "yyyymmdd" → date; false when the text is not eight digits of a valid date.
bool ParseParamDate(const utility::string_t& text, ReportParamDate& out);
utility::string_t FormatParamDate(const ReportParamDate& d);  // "%04d%02d%02d"

// Runs a dialog model until it is cancelled or confirmed with valid values: IDOK
// when `read` accepted the answer, IDCANCEL otherwise. A rejected answer shows the
// dialog again with what was entered and the error.
Quillon::Host::DialogResult RunParamDialogModel(
    const std::function<Quillon::Host::DialogModel()>& build,
    const std::function<bool(const Quillon::Host::DialogAnswer&, utility::string_t&)>& read);

class ParamDialogBase {
 public:
  explicit ParamDialogBase(ReportIndexDataPtr index) : m_index(std::move(index)) {}
  virtual ~ParamDialogBase() = default;

  // Shows the dialog through the host driver; IDOK after the parameters were
  // written, IDCANCEL otherwise. A confirmed answer that does not hold a valid
  // value shows the dialog again with the error.
  Quillon::Host::DialogResult DoModal();
  // "参数面板-%s" with the indicator's display name.
  utility::string_t GetTitle() const;
  COLORREF GetBackgroundColor() const { return kParamDialogBackground; }

  virtual Quillon::Host::DialogModel BuildModel() const = 0;
  // Takes the answer's states; false (with error text) when a value is invalid.
  virtual bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, utility::string_t& error) = 0;
  // Writes the parameters from the current state.
  virtual void OnOK() = 0;

 protected:
  Quillon::Host::DialogModel BaseModel(int templateId) const;
  ReportIndexDataPtr m_index;
};

// Kinds 1 and 3: one date picker.
class ParamDataDialog : public ParamDialogBase {
 public:
  ParamDataDialog(ReportIndexDataPtr index, int kind);
  Quillon::Host::DialogModel BuildModel() const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, utility::string_t& error) override;
  void OnOK() override;

  int m_nKind;
  ReportParamDate m_date;  // all 0: the picker shows its minimum
};

// Kind 2: eight report periods and a custom year + period.
class ReportDataDialog : public ParamDialogBase {
 public:
  explicit ReportDataDialog(ReportIndexDataPtr index);
  Quillon::Host::DialogModel BuildModel() const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, utility::string_t& error) override;
  void OnOK() override;

  // "rdate" of a choice (0..6 presets, 7 custom).
  utility::string_t ValueOf(int choice) const;
  std::vector<utility::string_t> PeriodItems() const;  // the period combo

  int m_nYear;  // Y
  int m_nChoice = 0;
  int m_nCustomYear;
  int m_nPeriod = 0;
};

// Kind 4: a year combo.
class YearDataDialog : public ParamDialogBase {
 public:
  explicit YearDataDialog(ReportIndexDataPtr index);
  Quillon::Host::DialogModel BuildModel() const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, utility::string_t& error) override;
  void OnOK() override;

  std::vector<utility::string_t> m_years;  // up to Y
  int m_nSelected = 0;
};

// Kind 5: latest, or a date.
class CapitalDateDlg : public ParamDialogBase {
 public:
  explicit CapitalDateDlg(ReportIndexDataPtr index);
  Quillon::Host::DialogModel BuildModel() const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, utility::string_t& error) override;
  void OnOK() override;

  bool m_bLatest = true;
  ReportParamDate m_date;
};

enum class ReportDateMode { Type, HalfYearAnnual, Quarter };

// Kinds 6 to 11: four preset periods and a custom one; the currency dialog adds a
// currency combo.
class ReportDateHKDlg : public ParamDialogBase {
 public:
  ReportDateHKDlg(ReportIndexDataPtr index, ReportDateMode mode);
  Quillon::Host::DialogModel BuildModel() const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, utility::string_t& error) override;
  void OnOK() override;

  struct Period {
    utility::string_t value, text;
  };
  // The period combo of the mode.
  std::vector<Period> PeriodItems() const;
  // Fiscal year and period of a choice (0..3 presets, 4 custom).
  void ChoiceValue(int choice, int& year, Period& period) const;

  ReportDateMode m_mode;
  int m_nYear;  // Y
  int m_nChoice = 0;
  int m_nCustomYear;
  int m_nPeriod = 0;  // -1: the combo has no entry

 protected:
  virtual void AddControls(Quillon::Host::DialogModel& model) const;
  virtual void ReadControls(const Quillon::Host::DialogAnswer& answer, size_t firstChoice);
};

class ReportDateCurrencyDlg : public ReportDateHKDlg {
 public:
  struct Currency {
    utility::string_t text, code;  // code empty: none stored with the item
  };
  ReportDateCurrencyDlg(ReportIndexDataPtr index, ReportDateMode mode);
  void OnOK() override;
  static const std::vector<Currency>& Currencies();

  int m_nCurrency = 0;  // -1: no selection

 protected:
  void AddControls(Quillon::Host::DialogModel& model) const override;
  void ReadControls(const Quillon::Host::DialogAnswer& answer, size_t firstChoice) override;
};

// Opens the dialog of the indicator's kind. IDOK when the indicator needs none or
// the dialog was confirmed; IDCANCEL otherwise.
Quillon::Host::DialogResult ShowParamDialog(const ReportIndexDataPtr& index);

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
