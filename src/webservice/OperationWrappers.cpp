/*
 * Turns a wrapper's request pointer into XML and back, using one set of templates that macros
 * stamp out for the operations of NEWS_SERVICE_OPERATIONS. A constant table per message class
 * holds its type ids and the adapters that serialise, write and read an object. A table per
 * wrapper adds the request element's name and refers to the request class's pointer table. The
 * generated put, out, get and in functions hand their table to the templates, so a call passes
 * from wrapper to pointer to the message object's own methods. Failures travel in the context's
 * error code.
 */
#include "webservice/OperationWrappers.h"

#include "webservice/SoapSerializerParts.h"

namespace {

using namespace soapparts;

// Adapts a member function to the free-function form a pointer table takes, with the context first
// and the object second; OutObject does the same for writing.
template <class T>
void SerializeObject(struct soap* soap, const T* p)
{
    p->soap_serialize(soap);
}

template <class T>
int OutObject(struct soap* soap, const char* tag, int id, const T* p, const char* type)
{
    return p->soap_out(soap, tag, id, type);
}

// Makes the object a pointer element stands for. The instantiate function is a template argument,
// so the finished reader takes just the context and the tag. A failed read returns null without
// deleting the object, which stays with the context that made it.
template <class T, T* (*fInstantiate)(struct soap*, int, const char*, const char*, size_t*)>
T* ReadNewObject(struct soap* soap, const char* tag)
{
    // The -1 asks for a single object rather than an array. The context's current type and
    // arrayType are passed on, so they must still be those of the element about to be read.
    T* p = fInstantiate(soap, -1, soap->type, soap->arrayType, nullptr);
    if (!p) return nullptr;
    // Defaults go in before the read, so a field the element doesn't carry holds its default
    // rather than whatever the new object started with.
    p->soap_default(soap);
    if (!p->soap_in(soap, tag, nullptr)) return nullptr;
    return p;
}

// What the wrapper templates need to know about one wrapper type. W appears in no field; it ties
// the table to its wrapper, so a table can't be passed with another wrapper type. The request
// table is held by reference and must outlive this one, which holds for the namespace-scope
// constants used here.
template <class W, class Req>
struct WrapperOps
{
    int nType;
    const char* pszRequest;  // the request element
    const PointerOps<Req>& request;
};

// The wrapper writes no element of its own: tag, id and type are not used.
template <class W, class Req>
int OutWrapper(struct soap* soap, const W* a, const WrapperOps<W, Req>& ops)
{
    // The result of OutPointer is dropped and success returned, so a caller learns of a failed
    // write from soap->error and not from the return value.
    OutPointer(soap, ops.pszRequest, -1, &a->request, "", ops.request);
    return SOAP_OK;
}

template <class W, class Req>
int PutWrapper(struct soap* soap, const W* a, const WrapperOps<W, Req>& ops)
{
    if (OutWrapper(soap, a, ops)) return soap->error;
    return SOAP_OK;
}

// Takes exactly the request element at the current position and leaves the
// element after it unread.
template <class W, class Req>
W* InWrapper(struct soap* soap, W* a, const WrapperOps<W, Req>& ops)
{
    a = static_cast<W*>(soap_id_enter(soap, soap->id, a, ops.nType, sizeof(W), nullptr, nullptr, nullptr, nullptr));
    if (!a) return nullptr;
    // Cleared even when the caller passed its own wrapper, so a request left from earlier use
    // can't pass for one just read.
    a->request = nullptr;
    bool bRequestRead = false;
    // With the request present, pass one reads it and continues; pass two reads nothing, meets the
    // mismatch it has just set, clears it and leaves. With some other element there, pass one ends
    // in a mismatch on the first pass and the function returns null with SOAP_TAG_MISMATCH still
    // set.
    for (bool bFirstPass = true;; bFirstPass = false) {
        soap->error = SOAP_TAG_MISMATCH;
        if (!bRequestRead && InPointer(soap, ops.pszRequest, &a->request, ops.request)) {
            bRequestRead = true;
            continue;
        }
        if (soap->error == SOAP_TAG_MISMATCH && !bFirstPass) {
            soap->error = SOAP_OK;
            break;
        }
        // No further element: the wrapper is returned with whatever request it has, possibly null,
        // and the error code stays SOAP_NO_TAG.
        if (soap->error == SOAP_NO_TAG) break;
        if (soap->error) return nullptr;
    }
    return a;
}

template <class W, class Req>
W* GetWrapper(struct soap* soap, W* a, const WrapperOps<W, Req>& ops)
{
    W* p = InWrapper(soap, a, ops);
    // Runs after the wrapper is read, because it takes in the independent elements that references
    // inside the request may point to.
    if (p) soap_getindependent(soap);
    return p;
}

}  // namespace

// The table comes first in the expansion because the five functions after it name it. The get and
// in functions ignore their type argument; the table alone decides what is read.
#define NEWS_POINTER_DEFINE(T)                                                                                   \
    namespace {                                                                                                  \
    const PointerOps<T> kPointerTo##T{SOAP_TYPE_PointerTo##T, SOAP_TYPE_##T, SerializeObject<T>, OutObject<T>, \
                                      ReadNewObject<T, soap_instantiate_##T>};                                   \
    }                                                                                                            \
    void soap_serialize_PointerTo##T(struct soap* soap, T* const* a) { SerializePointer(soap, a, kPointerTo##T); } \
    int soap_put_PointerTo##T(struct soap* soap, T* const* a, const char* tag, const char* type)                 \
    {                                                                                                            \
        return PutPointer(soap, a, tag, type, kPointerTo##T);                                                    \
    }                                                                                                            \
    int soap_out_PointerTo##T(struct soap* soap, const char* tag, int id, T* const* a, const char* type)         \
    {                                                                                                            \
        return OutPointer(soap, tag, id, a, type, kPointerTo##T);                                                \
    }                                                                                                            \
    T** soap_get_PointerTo##T(struct soap* soap, T** a, const char* tag, const char*)                            \
    {                                                                                                            \
        return GetPointer(soap, a, tag, kPointerTo##T);                                                          \
    }                                                                                                            \
    T** soap_in_PointerTo##T(struct soap* soap, const char* tag, T** a, const char*)                             \
    {                                                                                                            \
        return InPointer(soap, tag, a, kPointerTo##T);                                                           \
    }

// Needs NEWS_POINTER_DEFINE for Req earlier in the same source file, as the wrapper's table binds
// to kPointerTo##Req. The copy function copies just the pointer, so both wrappers then share one
// request object.
#define NEWS_WRAPPER_DEFINE(W, Req, ELEMENT)                                                                     \
    namespace {                                                                                                  \
    const WrapperOps<W, Req> kOps##W{SOAP_TYPE_##W, ELEMENT, kPointerTo##Req};                                   \
    }                                                                                                            \
    void soap_default_##W(struct soap*, W* a) { a->request = nullptr; }                                          \
    void soap_serialize_##W(struct soap* soap, const W* a) { soap_serialize_PointerTo##Req(soap, &a->request); } \
    int soap_put_##W(struct soap* soap, const W* a, const char*, const char*) { return PutWrapper(soap, a, kOps##W); } \
    int soap_out_##W(struct soap* soap, const char*, int, const W* a, const char*) { return OutWrapper(soap, a, kOps##W); } \
    W* soap_get_##W(struct soap* soap, W* a, const char*, const char*) { return GetWrapper(soap, a, kOps##W); }  \
    W* soap_in_##W(struct soap* soap, const char*, W* a, const char*) { return InWrapper(soap, a, kOps##W); }    \
    W* soap_new_##W(struct soap* soap, int n) { return soap_instantiate_##W(soap, n, nullptr, nullptr, nullptr); } \
    void soap_delete_##W(struct soap* soap, W* a) { soap_delete(soap, a); }                                      \
    W* soap_instantiate_##W(struct soap* soap, int n, const char*, const char*, size_t* size)                    \
    {                                                                                                            \
        return InstantiateOwned<W>(soap, SOAP_TYPE_##W, n, size);                                                \
    }                                                                                                            \
    void soap_copy_##W(struct soap*, int, int, void* p, size_t, const void* q, void**)                           \
    {                                                                                                            \
        *static_cast<W*>(p) = *static_cast<const W*>(q);                                                         \
    }

// The request pointer must be defined before the wrappers. Both wrappers share that one definition
// and the same element name: an operation X gives "ns1:X" for XWrapper and for XWrapper2.
#define NEWS_OPERATION_TYPES_DEFINE(k, op)                                  \
    NEWS_POINTER_DEFINE(op##Request)                                        \
    NEWS_POINTER_DEFINE(op##Response)                                       \
    NEWS_WRAPPER_DEFINE(op##Wrapper, op##Request, "ns1:" #op)               \
    NEWS_WRAPPER_DEFINE(op##Wrapper2, op##Request, "ns1:" #op)
// An operation added to the list also needs type ids for both messages, both pointers and both
// wrappers, and message classes with the soap_ methods and instantiate functions used above.
NEWS_SERVICE_OPERATIONS(NEWS_OPERATION_TYPES_DEFINE)
