// The host's dialog driver slot and the modal run that normalises answers.
#include "host/Dialog.h"

#include <mutex>
#include <ostream>

#include "host/Log.h"

namespace Quillon {
namespace Host {

namespace {
// Guards the driver DriverSlot() holds.
std::mutex& DriverMutex() {
  // Function-local statics are built on first use, so the lock and the slot exist even when a
  // driver is set during another file's static initialisation.
  static std::mutex m;
  return m;
}
std::shared_ptr<DialogDriver>& DriverSlot() {
  static std::shared_ptr<DialogDriver> driver;
  return driver;
}

bool HasButton(const DialogModel& model, int id) {
  for (const auto& b : model.buttons)
    if (b.id == id) return true;
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, DialogResult result) {
  return out << (result.Confirmed() ? "IDOK" : "IDCANCEL");
}

// Builds the answer of an untouched dialog: the model's cancel button and one entry per check,
// field and choice at its model value, in model order.
DialogAnswer InitialAnswer(const DialogModel& model, DialogAnswer::How how) {
  DialogAnswer a;
  a.how = how;
  a.button = model.cancelButton;
  for (const auto& c : model.checks) a.checks.push_back(c.checked);
  for (const auto& f : model.fields) a.fields.push_back(f.value);
  for (const auto& c : model.choices) a.choices.push_back(c.selected);
  return a;
}

void SetDialogDriver(std::shared_ptr<DialogDriver> driver) {
  std::lock_guard<std::mutex> lock(DriverMutex());
  DriverSlot() = std::move(driver);
}

// The pointer is copied under the lock, so a driver replaced by SetDialogDriver while a dialog
// runs stays alive until that run returns.
std::shared_ptr<DialogDriver> GetDialogDriver() {
  std::lock_guard<std::mutex> lock(DriverMutex());
  return DriverSlot();
}

DialogAnswer RunModalDialog(const DialogModel& model) {
  std::shared_ptr<DialogDriver> driver = GetDialogDriver();
  if (!driver) {
    TavChartLog::LogWarning("[Dialog] no dialog driver, \"%s\" closed", model.title.c_str());
    return InitialAnswer(model, DialogAnswer::How::Close);
  }
  DialogAnswer a = driver->Run(model);
  if (a.how == DialogAnswer::How::Button && !HasButton(model, a.button)) {
    TavChartLog::LogWarning("[Dialog] \"%s\": no button %d, closed", model.title.c_str(), a.button);
    return InitialAnswer(model, DialogAnswer::How::Close);
  }
  // Escape and Close keep only their kind: anything the driver filled in is replaced by the
  // model's initial values.
  if (a.how != DialogAnswer::How::Button) return InitialAnswer(model, a.how);
  // Keep the state vectors the model's size whatever the driver returned.
  DialogAnswer initial = InitialAnswer(model, DialogAnswer::How::Close);
  if (a.checks.size() != initial.checks.size()) a.checks = initial.checks;
  if (a.fields.size() != initial.fields.size()) a.fields = initial.fields;
  if (a.choices.size() != initial.choices.size()) a.choices = initial.choices;
  // Runs only after the size check, so model.choices[i] exists; with three options, -1, 0, 1 and 2
  // stay, while 3 or -2 fall back to the model's selection.
  for (size_t i = 0; i < a.choices.size(); ++i)
    if (a.choices[i] < -1 || a.choices[i] >= (int)model.choices[i].options.size()) a.choices[i] = initial.choices[i];
  return a;
}

}  // namespace Host
}  // namespace Quillon
