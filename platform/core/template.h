#pragma once
// An object template: a parsed object description that the engine can copy into the scene.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace hd {

class Template {
 public:
  Template() = default;
  Template(std::string name, std::string where, std::shared_ptr<const nlohmann::json> data)
      : name_(std::move(name)), where_(std::move(where)), data_(std::move(data)) {}
  const std::string& name() const { return name_; }
  // The file the template came from, for messages.
  const std::string& where() const { return where_; }
  const nlohmann::json* data() const { return data_.get(); }
  const std::shared_ptr<const nlohmann::json>& shared() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  std::string name_;
  std::string where_;
  std::shared_ptr<const nlohmann::json> data_;
};

}  // namespace hd
