/*
 * Sorts the given blobs by their leading magic bytes and validates each kind with its own reader,
 * printing figures for what passes and faults for what does not. The first loop only loads and
 * sorts, so a dictionary may be named before its model. The model is checked first because one
 * that passes serves the later steps: it gives the word texts for the probe lengths and the ids
 * that dictionaries and fuzzy indexes are compared with. A fault is counted and the run goes on to
 * the next blob; the count decides the exit code.
 */
#include "tools/kivdata/check.h"

#include <optional>
#include <ostream>
#include <string>

#include "core/src/base/file_io.h"
#include "core/src/base/le_bytes.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/fuzzy_index.h"
#include "core/src/langdata/model.h"

namespace kiv::data {

using namespace kiv::core;

namespace {

struct File {
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
};

// The size test has to come first, as first() needs that many bytes; a file shorter than the magic
// is simply no match.
bool starts_with(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && as_chars(Bytes(bytes).first(magic.size())) == magic;
}

// The farthest any entry sits past its home slot.
template <class TextOf>
std::uint32_t longest_probe(const SlotTable& table, TextOf&& text_of) {
  std::uint32_t longest = 0;
  for (std::uint32_t i = 0; i < table.slot_count(); ++i) {
    const std::uint32_t v = table.slot_value(i);
    // A slot holds the entry number plus 1, so 0 means empty. A value past the entry count is
    // passed over, because there is no entry whose text could be hashed.
    if (v == 0 || v > table.entry_count()) continue;
    const std::uint32_t home = word_hash(text_of(v - 1)).home(table.slot_count());
    // Probing wraps round at the end of the table. The mask, which needs a slot count that is a
    // power of two, undoes the wrap: in 8 slots, home 6 and slot 1 give (1 - 6) & 7 = 3.
    longest = std::max(longest, (i - home) & (table.slot_count() - 1));
  }
  return longest;
}

std::string percent(double part, double whole) {
  // Adding 0.5 before the cut to int rounds to the nearest whole: 3 of 8 is 37.5, shown as 38%. A
  // whole of 0 gives 0% instead of a division by zero.
  return std::to_string(int(whole > 0 ? 100 * part / whole + 0.5 : 0)) + "%";
}

}  // namespace

int check_files(const std::vector<std::filesystem::path>& paths, std::ostream& out,
                std::ostream& err) {
  int failures = 0;
  const auto fault = [&](const File& f, const std::string& what) {
    err << f.path.string() << ": " << what << "\n";
    ++failures;
  };
  std::optional<File> model_file, index_file;
  std::vector<File> others;
  for (const auto& path : paths) {
    const Result<std::string> read = read_file_bytes(path);
    File f{path, {}};
    if (!read.ok()) {
      fault(f, "cannot be read");
      continue;
    }
    f.bytes.assign(read->begin(), read->end());
    if (starts_with(f.bytes, kModelMagic)) {
      model_file = std::move(f);
    } else if (starts_with(f.bytes, kWordIndexMagic)) {
      index_file = std::move(f);
    } else if (starts_with(f.bytes, kDictionaryMagic) || starts_with(f.bytes, kFuzzyMagic)) {
      others.push_back(std::move(f));
    } else {
      fault(f, "does not start with KIVLM1, KIVWIDX2, KIVDICT2 or KIVFUZ2");
    }
  }

  std::optional<Model> model;
  if (model_file) {
    auto m = index_file ? Model::with_word_index(model_file->bytes, index_file->bytes)
                        : Model::from_bytes(model_file->bytes);
    // A model that could not be opened and one that failed its walk end up in the same Status, so
    // one branch reports both.
    Status s = m ? m->check() : Status(m.error());
    if (!s) {
      fault(*model_file, s.error().detail);
    } else {
      const ModelCounts& c = m->counts();
      std::uint32_t full = 0, without = 0;
      for (WordId w = 0; w < c.words; ++w) {
        const auto n = m->bigram_row(w).size();
        // 32 equals kBigramRowLimit, the builder's row limit; the two must change together or the
        // count of full rows goes wrong.
        full += n >= 32;
        without += n == 0;
      }
      out << model_file->path.string() << ": language model, " << m->bytes().size()
          << " bytes, " << c.words << " words (" << c.word_text << " bytes of text), "
          << c.bigram_entries << " bigram entries (" << full << " full rows, " << without
          << " words without one), " << c.trigram_contexts << " trigram contexts with "
          << c.trigram_entries << " entries, " << c.roman_keys << " roman keys with "
          << c.roman_entries << " entries\n";
      // Set only once the check has passed. After a bad model the steps below run as if none had
      // been given, with a null pointer for the checks.
      model = std::move(*m);
    }
  }
  if (index_file) {
    auto index = SlotTable::view(index_file->bytes, kWordIndexMagic, "word index");
    if (!index) {
      fault(*index_file, index.error().detail);
    } else if (model && index->entry_count() != model->vocabulary_size()) {
      fault(*index_file, "indexes " + std::to_string(index->entry_count()) +
                             " words, but the model has " +
                             std::to_string(model->vocabulary_size()));
    } else if (index->end() != index_file->bytes.size()) {
      fault(*index_file, "bytes follow the end of the slots");
    } else {
      out << index_file->path.string() << ": word index, " << index->entry_count()
          << " words in " << index->slot_count() << " slots ("
          << percent(index->entry_count(), index->slot_count()) << " full)";
      if (model) {
        out << ", no word more than "
            << longest_probe(*index, [&](std::uint32_t id) { return model->word(id); })
            << " slots past its home";
      }
      out << "\n";
    }
  }
  const Model* m = model ? &*model : nullptr;
  for (const File& f : others) {
    if (starts_with(f.bytes, kDictionaryMagic)) {
      auto d = Dictionary::view(f.bytes);
      Status s = d ? d->check(m) : Status(d.error());
      if (!s) {
        fault(f, s.error().detail);
        continue;
      }
      std::uint32_t with_id = 0;
      for (std::uint32_t i = 0; i < d->word_count(); ++i) with_id += d->model_id(i).has_value();
      out << f.path.string() << ": dictionary, " << f.bytes.size() << " bytes, "
          << d->table_count() << " tables, " << d->word_count() << " words (" << with_id
          << " with a model id), a word tree of " << d->tree().size() << " nodes\n";
    } else {
      auto fz = FuzzyIndex::view(f.bytes);
      Status s = fz ? fz->check(m) : Status(fz.error());
      if (!s) {
        fault(f, s.error().detail);
        continue;
      }
      std::uint32_t longest = 0;
      for (std::uint32_t k = 0; k < fz->key_count(); ++k) {
        // Looks each key up again by its own text and keeps the length of the longest list found.
        longest = std::max(longest, fz->word_ids(fz->key(k)).size());
      }
      out << f.path.string() << ": fuzzy index, " << f.bytes.size() << " bytes, "
          << fz->key_count() << " keys in " << fz->slots().slot_count() << " slots ("
          << percent(fz->key_count(), fz->slots().slot_count()) << " full, none more than "
          << longest_probe(fz->slots(), [&](std::uint32_t k) { return fz->key(k); })
          << " slots past its home), " << fz->id_count() << " word ids, longest list "
          << longest << "\n";
    }
  }
  // This is a note, not a fault: the exit code stays 0.
  if (!model && !others.empty() && failures == 0) {
    out << "(without the model, word ids were not checked against it)\n";
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace kiv::data
