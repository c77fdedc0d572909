// Pieces the serializers of the message classes, the envelope records and
// the operation wrappers share: creating context-owned objects, the loop
// over an element's children, and the reference branch of a reader. For the
// client's own sources only (it brings in the runtime's header).
#pragma once

#include <new>

#include "webservice/SoapRuntime.h"
#include "webservice/TypeRegistry.h"

namespace soapparts {

using CopyFunction = void (*)(struct soap*, int, int, void*, size_t, const void*, void**);

// One object (n < 0) or an array of n, owned by the context under the type id
// until the context releases its objects; NULL with SOAP_EOM when memory runs
// out, NULL when the context cannot record it.
template <class T>
T* InstantiateOwned(struct soap* soap, int nType, int n, size_t* size)
{
    struct soap_clist* cp = soap_link(soap, nType, n, soap_fdelete);
    if (!cp) return nullptr;
    T* p = n < 0 ? new (std::nothrow) T() : new (std::nothrow) T[n]();
    if (!p) {
        soap->error = SOAP_EOM;
        return nullptr;
    }
    if (size) *size = n < 0 ? sizeof(T) : sizeof(T) * static_cast<size_t>(n);
    cp->ptr = p;
    return p;
}

// Deletes what InstantiateOwned made: the entry's count tells one object
// from an array.
template <class T>
void DeleteOwned(struct soap_clist* p)
{
    if (p->size < 0)
        delete static_cast<T*>(p->ptr);
    else
        delete[] static_cast<T*>(p->ptr);
}

// Reads the children of the element just begun, in any order. tryField(i)
// tries field i at the current child (it decides from the error code whether
// it may) and returns true when it read it; each field is read at most once,
// a child no field takes is skipped with soap_ignore_element. FALSE with the
// error code set when a child could neither be read nor skipped; TRUE at the
// end of the children.
template <class TryField>
bool ReadChildren(struct soap* soap, int nFields, TryField tryField, const char* pszResult = nullptr)
{
    constexpr int kMaxFields = 9;
    bool bPending[kMaxFields];
    for (int i = 0; i < kMaxFields; ++i) bPending[i] = i < nFields;
    for (;;) {
        soap->error = SOAP_TAG_MISMATCH;
        bool bRead = false;
        for (int i = 0; i < nFields && !bRead; ++i) {
            if (bPending[i] && tryField(i)) {
                bPending[i] = false;
                bRead = true;
            }
        }
        if (bRead) continue;
        if (pszResult) soap_check_result(soap, pszResult);
        if (soap->error == SOAP_TAG_MISMATCH) soap->error = soap_ignore_element(soap);
        if (soap->error == SOAP_NO_TAG) return true;
        if (soap->error) return false;
    }
}

// The field kinds' rules for when a field is tried: strings also after the
// list of children ended, the other kinds only while the child is unmatched.
inline bool MayTryString(const struct soap* soap)
{
    return soap->error == SOAP_TAG_MISMATCH || soap->error == SOAP_NO_TAG;
}
inline bool MayTryOther(const struct soap* soap)
{
    return soap->error == SOAP_TAG_MISMATCH;
}

// Writes the value as an independent element: under the id the runtime
// gives it, then the values referenced more than once.
template <class T>
int PutValue(struct soap* soap, const T* a, int nType, const char* tag, const char* type,
             int (*fOut)(struct soap*, const char*, int, const T*, const char*))
{
    const int id = soap_embed(soap, a, nullptr, 0, nType);
    if (fOut(soap, tag, id, a, type)) return soap->error;
    return soap_putindependent(soap);
}

// Reads the value, then the independent elements after it (what they give
// is not looked at).
template <class T>
T* GetValue(struct soap* soap, T* a, const char* tag, const char* type, T* (*fIn)(struct soap*, const char*, T*, const char*))
{
    T* p = fIn(soap, tag, a, type);
    if (p) soap_getindependent(soap);
    return p;
}

// The element refers to another one (href) or is empty: the object is
// completed from the referenced element now or when it is read.
template <class T>
T* ReadReference(struct soap* soap, const char* tag, T* a, int nType, CopyFunction fCopy)
{
    a = static_cast<T*>(soap_id_forward(soap, soap->href, a, 0, nType, nType, sizeof(T), 0, fCopy, soap_fbase));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

// Whether the element just begun has content of its own to read.
inline bool HasOwnContent(const struct soap* soap)
{
    return soap->body && !*soap->href;
}

// -- pointer types: a pointer to an object of type T (type id nPointee),
// written as the object's element and read into a new object.
template <class T>
struct PointerOps
{
    int nPointer;
    int nPointee;
    void (*fSerialize)(struct soap*, const T*);
    int (*fOut)(struct soap*, const char* tag, int id, const T*, const char* type);
    // Reads the element tag (put back before) into a new context-owned object.
    T* (*fReadNew)(struct soap*, const char* tag);
};

template <class T>
void SerializePointer(struct soap* soap, T* const* a, const PointerOps<T>& ops)
{
    if (!soap_reference(soap, *a, ops.nPointee)) ops.fSerialize(soap, *a);
}

// A null object goes to the runtime, which writes at most an empty nil
// element.
template <class T>
int OutPointer(struct soap* soap, const char* tag, int id, T* const* a, const char* type, const PointerOps<T>& ops)
{
    id = soap_element_id(soap, tag, id, *a, nullptr, 0, type, ops.nPointee, nullptr);
    if (id < 0) return soap->error;
    return ops.fOut(soap, tag, id, *a, type);
}

template <class T>
T** InPointer(struct soap* soap, const char* tag, T** a, const PointerOps<T>& ops)
{
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (!a && !(a = static_cast<T**>(soap_malloc(soap, sizeof(T*))))) return nullptr;
    *a = nullptr;
    if (!soap->null && *soap->href != '#') {
        soap_revert(soap);
        if (!(*a = ops.fReadNew(soap, tag))) return nullptr;
        return a;
    }
    a = static_cast<T**>(soap_id_lookup(soap, soap->href, reinterpret_cast<void**>(a), ops.nPointee, sizeof(T), 0, soap_fbase));
    if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

template <class T>
int PutPointer(struct soap* soap, T* const* a, const char* tag, const char* type, const PointerOps<T>& ops)
{
    const int id = soap_embed(soap, a, nullptr, 0, ops.nPointer);
    if (OutPointer(soap, tag, id, a, type, ops)) return soap->error;
    return soap_putindependent(soap);
}

template <class T>
T** GetPointer(struct soap* soap, T** a, const char* tag, const PointerOps<T>& ops)
{
    T** p = InPointer(soap, tag, a, ops);
    if (p) soap_getindependent(soap);
    return p;
}

}  // namespace soapparts
