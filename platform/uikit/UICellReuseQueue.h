#pragma once
// The cells of a table or a collection view by reuse identifier: what makes a new one (a
// registered class or nib) and the cells that left the view, waiting to be handed out again.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class Cell>
class UICellReuseQueue {
 public:
  using Factory = std::function<std::shared_ptr<Cell>()>;

  // A null factory or nib removes the registration.
  void registerFactory(Factory factory, const std::string& identifier) {
    if (!factory) registered_.erase(identifier);
    else registered_[identifier] = std::move(factory);
  }
  // New cells come from the nib: the first top-level object that is a Cell.
  template <class Nib>
  void registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier) {
    if (!nib) return registerFactory(nullptr, identifier);
    registerFactory(
        [nib]() -> std::shared_ptr<Cell> {
          for (const auto& object : nib->instantiateWithOwner(nullptr))
            if (auto cell = std::dynamic_pointer_cast<Cell>(object)) return cell;
          return nullptr;
        },
        identifier);
  }
  bool isRegistered(const std::string& identifier) const { return registered_.count(identifier) != 0; }

  // A waiting cell (told prepareForReuse), else a new one from the registration with the
  // identifier set; null when neither gives one.
  std::shared_ptr<Cell> dequeue(const std::string& identifier) {
    if (auto it = waiting_.find(identifier); it != waiting_.end() && !it->second.empty()) {
      auto cell = it->second.back();
      it->second.pop_back();
      cell->prepareForReuse();
      return cell;
    }
    auto it = registered_.find(identifier);
    std::shared_ptr<Cell> cell = it == registered_.end() ? nullptr : it->second();
    if (cell) cell->setReuseIdentifier(identifier);
    return cell;
  }
  // That waiting cell when it waits under the identifier (told prepareForReuse), else null.
  std::shared_ptr<Cell> take(const std::string& identifier, const std::shared_ptr<Cell>& wanted) {
    auto it = waiting_.find(identifier);
    if (!wanted || it == waiting_.end()) return nullptr;
    auto& cells = it->second;
    for (auto c = cells.begin(); c != cells.end(); ++c) {
      if (*c != wanted) continue;
      cells.erase(c);
      wanted->prepareForReuse();
      return wanted;
    }
    return nullptr;
  }
  // A cell that left its view waits here when it has an identifier.
  void enqueue(const std::shared_ptr<Cell>& cell) {
    if (cell && !cell->reuseIdentifier().empty()) waiting_[cell->reuseIdentifier()].push_back(cell);
  }

 private:
  std::map<std::string, std::vector<std::shared_ptr<Cell>>> waiting_;
  std::map<std::string, Factory> registered_;
};
