// The operation wrappers and the pointer types of the message classes. A
// wrapper holds (without owning) the pointer to an operation's request; the
// client call writes it into the SOAP Body, and it writes no element of its
// own, only the request element. Each operation has one wrapper per binding
// (`<operation>Wrapper`, `<operation>Wrapper2`), alike but for the type id.
// A pointer type writes the object it points to as an element and reads an
// element into a new context-owned object.
#pragma once

#include <cstddef>

#include "webservice/NewsMessages.h"

struct soap;

#define NEWS_WRAPPER_DECLARE(W, Req)                                                                       \
    struct W                                                                                               \
    {                                                                                                      \
        Req* request = nullptr;                                                                            \
    };                                                                                                     \
    void soap_default_##W(struct soap* soap, W* a);                                                        \
    void soap_serialize_##W(struct soap* soap, const W* a);                                                \
    int soap_put_##W(struct soap* soap, const W* a, const char* tag, const char* type);                    \
    int soap_out_##W(struct soap* soap, const char* tag, int id, const W* a, const char* type);            \
    W* soap_get_##W(struct soap* soap, W* a, const char* tag, const char* type);                           \
    W* soap_in_##W(struct soap* soap, const char* tag, W* a, const char* type);                            \
    W* soap_new_##W(struct soap* soap, int n = -1);                                                        \
    void soap_delete_##W(struct soap* soap, W* a);                                                         \
    W* soap_instantiate_##W(struct soap* soap, int n, const char* type, const char* arrayType, size_t* size); \
    void soap_copy_##W(struct soap* soap, int st, int tt, void* p, size_t index, const void* q, void** x);

#define NEWS_POINTER_DECLARE(T)                                                                            \
    void soap_serialize_PointerTo##T(struct soap* soap, T* const* a);                                      \
    int soap_put_PointerTo##T(struct soap* soap, T* const* a, const char* tag, const char* type);          \
    int soap_out_PointerTo##T(struct soap* soap, const char* tag, int id, T* const* a, const char* type);  \
    T** soap_get_PointerTo##T(struct soap* soap, T** a, const char* tag, const char* type);                \
    T** soap_in_PointerTo##T(struct soap* soap, const char* tag, T** a, const char* type);

#define NEWS_OPERATION_TYPES_DECLARE(k, op)                     \
    NEWS_POINTER_DECLARE(op##Request)                           \
    NEWS_POINTER_DECLARE(op##Response)                          \
    NEWS_WRAPPER_DECLARE(op##Wrapper, op##Request)              \
    NEWS_WRAPPER_DECLARE(op##Wrapper2, op##Request)
NEWS_SERVICE_OPERATIONS(NEWS_OPERATION_TYPES_DECLARE)
#undef NEWS_OPERATION_TYPES_DECLARE
