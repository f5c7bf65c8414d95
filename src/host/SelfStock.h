// The host's self-selected stocks (自选股): the user's own list of securities, kept
// in the user's profile folder as a small JSON document
//
//   {"name":"我的自选","stocks":[{"code":"600000.sh","name":"浦发银行"}, ...]}
//
// and replaced atomically on every change. The list is shared by the whole host:
// the bottom strip's page asks for a reload after it changed the list on its side,
// the terminal's commands add and remove securities, and the workspaces take the
// list as a block. Used on the user-interface thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Quotes.h"

namespace Quillon {
namespace Host {

struct SelfStock {
  std::string code;  // "600000.sh"
  std::string name;  // display name, may be empty
};

class SelfStockManager {
 public:
  // The block name the list travels under.
  static constexpr const char* kBlockName = "我的自选";
  // At most this many securities are kept (the rest of a longer file is left out).
  static constexpr size_t kMaxStocks = 2000;

  static SelfStockManager& GetInstance();

  // "<home>profile/<account>/selfstock.json" (home ends in '/').
  static std::string DefaultPath(const std::string& home, const std::string& account);

  // Binds the list to its file and reads it. A missing file is an empty list; a
  // file that cannot be read as a list leaves the list empty (false, why in
  // *error); its text is copied to "<path>.unreadable" first, since the next
  // change replaces the file.
  bool Open(const std::string& path, std::string* error = nullptr);
  // Unbinds: empty list, no file.
  void Close();
  const std::string& GetPath() const { return path_; }

  // Reads the file again (it was changed by another program or by the page's
  // side). On failure the list stays as it was (false, why in *error).
  bool Reload(std::string* error = nullptr);

  // Adds the securities that are not in the list yet, at its end, and saves.
  // Returns how many were added; -1 when the file could not be written (the list
  // is then unchanged).
  int Add(const std::vector<SelfStock>& stocks, std::string* error = nullptr);
  // Removes the securities with these codes and saves; as Add.
  int Remove(const std::vector<std::string>& codes, std::string* error = nullptr);

  std::vector<SelfStock> GetStocks() const { return stocks_; }
  bool Contains(const std::string& code) const;
  // The list as a block of securities (code and name), named kBlockName.
  std::shared_ptr<HQ::StockList> GetStockList() const;

  // Called after every change of the list (open, reload, add, remove) that made a
  // difference. Returns an id for RemoveListener.
  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);

  // Parses a document; false (out empty) when it is not a list of securities.
  // Entries without a usable code are skipped, repeated codes kept once.
  static bool ParseDocument(const std::string& text, std::vector<SelfStock>& out, std::string* error = nullptr);
  static std::string MakeDocument(const std::vector<SelfStock>& stocks);

 private:
  bool Save(const std::vector<SelfStock>& stocks, std::string* error);
  // Saves `next` and makes it the list when `count` entries changed; count, or -1.
  int Commit(std::vector<SelfStock> next, int count, std::string* error);
  void Changed(const std::vector<SelfStock>& before);

  std::string path_;
  std::vector<SelfStock> stocks_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

}  // namespace Host
}  // namespace Quillon
