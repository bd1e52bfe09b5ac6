// The headless widget model that stands in for the user-interface framework: components
// with owners, string lists and events. Dialog logic is written against it; tests drive it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexal/core.h"

namespace vexal::ui {

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component destroys the components it owns when it is destroyed.
class VEXAL_CLASS TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return owned_; }
  int32_t ComponentCount() const { return int32_t(owned_.size()); }

  std::u16string Name;
  int32_t Tag = 0;

 private:
  TComponent* owner_;
  std::vector<TComponent*> owned_;
};

// An ordered list of texts with an optional object per entry. Indexes are checked: an index
// outside the list raises vexal::ListIndexError.
class VEXAL_CLASS TStrings {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  const std::u16string& operator[](int32_t i) const;
  void Set(int32_t i, const std::u16string& s);
  void* Objects(int32_t i) const;
  int32_t Add(const std::u16string& s, void* obj = nullptr);
  void Insert(int32_t i, const std::u16string& s);
  void Delete(int32_t i);
  void Clear();
  int32_t IndexOf(const std::u16string& s) const;  // -1 when absent
  void Exchange(int32_t a, int32_t b);
  // All lines joined with line breaks, as a memo shows them.
  std::u16string Text() const;
  void SetText(const std::u16string& text);

 private:
  void check(int32_t i) const;
  std::vector<std::u16string> items_;
  std::vector<void*> objects_;
};

}  // namespace vexal::ui
