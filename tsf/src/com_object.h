// The rules every COM object of the text service follows, written once:
// one heap block with the identity table (IUnknown and IInspectable), the
// object's own tables and one count that starts at 1; QueryInterface
// answers IUnknown, IInspectable and IAgileObject with the identity,
// IMarshal through the Marshaler seam, IWeakReferenceSource with a table of
// the object, the object's own interfaces with their tables, and adds one
// reference for every answer. A weak reference has a count of its own and
// resolves to nothing once the object is gone.
//
// The counts are atomic, so references may be taken and dropped on any
// thread; everything else an object does is its own class's rule.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "tsf/src/com.h"
#include "tsf/src/interfaces.h"

namespace kiv::tsf {

// A programming error caught at the COM boundary (a state borrowed twice, a
// thread that would not start): the method returns E_FAIL.
class InternalFailure : public std::logic_error {
 public:
  explicit InternalFailure(const std::string& what) : std::logic_error(what) {}
};

// Runs `body` at the edge of a COM method: an internal failure becomes
// E_FAIL and never reaches the host; a failed allocation ends the process.
template <class Body>
HResult com_boundary(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::terminate();
  } catch (...) {
    return kEFail;
  }
}

// What answers IMarshal: on Windows the system's free-threaded marshaler,
// so that every object is agile. Shared by every object of the module.
class Marshaler {
 public:
  virtual ~Marshaler() = default;
  // Puts into `out` an IMarshal object whose IUnknown answers as `outer`
  // does and which holds a reference to it.
  virtual HResult marshal_for(ComUnknown* outer, void** out) = 0;
};

// The small object both marshalers hand out: IMarshal calls go to `inner`
// (E_NOTIMPL without one); every other interface is asked of `outer`.
HResult wrap_marshal(ComUnknown* outer, ComRef<ComMarshal> inner, void** out);

// Where no apartments exist (Linux), nothing ever marshals: the wrapper
// keeps the identity rules and answers E_NOTIMPL.
class NoApartmentMarshaler final : public Marshaler {
 public:
  HResult marshal_for(ComUnknown* outer, void** out) override {
    return wrap_marshal(outer, nullptr, out);
  }
};

struct WeakAnchor;

class ComObjectBase : public ComInspectable {
 public:
  HResult KIV_COM_CALL GetIids(uint32_t* count, Guid** iids) final;
  HResult KIV_COM_CALL GetRuntimeClassName(void** name) final;
  HResult KIV_COM_CALL GetTrustLevel(int32_t* level) final;

  ComInspectable* identity() { return this; }

 protected:
  explicit ComObjectBase(Marshaler& marshaler) : marshaler_(marshaler) {}
  virtual ~ComObjectBase();
  ComObjectBase(const ComObjectBase&) = delete;
  ComObjectBase& operator=(const ComObjectBase&) = delete;

  HResult query(const Guid* iid, void** out);
  uint32_t add_ref() { return count_.fetch_add(1) + 1; }
  uint32_t release();
  HResult weak_reference(ComWeakReference** out);
  // The table of one of the object's own interfaces, or null.
  virtual void* own_table(const Guid& iid) = 0;
  // The IWeakReferenceSource table.
  virtual ComWeakReferenceSource* weak_source() = 0;

 private:
  friend class WeakReference;
  // Adds a reference unless the count already reached 0.
  bool try_add_ref();

  Marshaler& marshaler_;
  std::atomic<uint32_t> count_{1};
  // Made by the first GetWeakReference; shared with the weak references.
  std::atomic<WeakAnchor*> anchor_{nullptr};
};

// The base of each concrete object: `Tables` are the object's own
// interface tables, after the identity and IWeakReferenceSource.
template <class... Tables>
class ComObject : public ComObjectBase, public ComWeakReferenceSource, public Tables... {
 public:
  HResult KIV_COM_CALL QueryInterface(const Guid* iid, void** out) final { return query(iid, out); }
  uint32_t KIV_COM_CALL AddRef() final { return add_ref(); }
  uint32_t KIV_COM_CALL Release() final { return release(); }
  HResult KIV_COM_CALL GetWeakReference(ComWeakReference** out) final {
    return weak_reference(out);
  }

 protected:
  using ComObjectBase::ComObjectBase;
  ComWeakReferenceSource* weak_source() final { return this; }
};

// A small object of one table and its own count, answering IUnknown and
// `kIid`: the handles and adapters the service's seams hand out.
template <class Table, const Guid& kIid>
class SingleTableObject : public Table {
 public:
  SingleTableObject() = default;
  SingleTableObject(const SingleTableObject&) = delete;
  SingleTableObject& operator=(const SingleTableObject&) = delete;

  HResult KIV_COM_CALL QueryInterface(const Guid* iid, void** out) override {
    if (iid == nullptr || out == nullptr) return kEPointer;
    if (*iid == kIidUnknown || *iid == kIid) {
      *out = static_cast<Table*>(this);
      AddRef();
      return kSOk;
    }
    *out = nullptr;
    return kENoInterface;
  }
  uint32_t KIV_COM_CALL AddRef() override { return count_.fetch_add(1) + 1; }
  uint32_t KIV_COM_CALL Release() override {
    const uint32_t left = count_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~SingleTableObject() = default;

 private:
  std::atomic<uint32_t> count_{1};
};

}  // namespace kiv::tsf
