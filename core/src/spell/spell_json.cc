#include "core/src/spell/spell_json.h"

#include "core/src/base/json.h"

namespace kiv::core {

std::string spell_issues_json(std::span<const SpellIssue> issues) {
  json::Writer writer;
  writer.begin_array();
  for (const SpellIssue& issue : issues) {
    writer.begin_object();
    writer.key("start");
    writer.unsigned_integer(issue.start);
    writer.key("end");
    writer.unsigned_integer(issue.end);
    writer.key("word");
    writer.string(issue.word);
    writer.end_object();
  }
  writer.end_array();
  return writer.take();
}

std::string spell_suggestions_json(const SpellSuggestions& found) {
  json::Writer writer;
  writer.begin_object();
  for (const auto& [key, texts] : {std::pair{"suggestions", &found.suggestions},
                                   std::pair{"all", &found.all}}) {
    writer.key(key);
    writer.begin_array();
    for (const std::string& t : *texts) writer.string(t);
    writer.end_array();
  }
  writer.end_object();
  return writer.take();
}

}  // namespace kiv::core
