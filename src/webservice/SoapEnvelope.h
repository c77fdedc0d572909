// The SOAP envelope's header and fault records as the runtime keeps them in a
// context (`header`, `fault`), their serializers, and the pointer types of
// the fault's Code, Reason and Detail. The runtime reaches them only through
// the callbacks defined with them (soap_getheader, soap_getfault,
// soap_faultcode, ...), declared by the runtime itself. A fault is read in
// either SOAP form: the SOAP 1.1 children and the SOAP 1.2 children have
// fields of their own, and the accessors pick the form by the context's
// SOAP version.
#pragma once

#include <cstddef>

#include "webservice/SoapTypeIds.h"

struct soap;

// The requests carry no header; a reply's header entries are skipped.
struct SOAP_ENV__Header
{
};

struct SOAP_ENV__Code
{
    char* SOAP_ENV__Value;  // a qualified name such as "SOAP-ENV:Sender"
    struct SOAP_ENV__Code* SOAP_ENV__Subcode;
};

struct SOAP_ENV__Detail
{
    int __type;   // the type id of the object in fault, 0 for none
    void* fault;  // written as the element "fault"
    char* __any;  // literal XML
};

struct SOAP_ENV__Reason
{
    char* SOAP_ENV__Text;
};

struct SOAP_ENV__Fault
{
    // SOAP 1.1
    char* faultcode;
    char* faultstring;
    char* faultactor;
    struct SOAP_ENV__Detail* detail;
    // SOAP 1.2
    struct SOAP_ENV__Code* SOAP_ENV__Code;
    struct SOAP_ENV__Reason* SOAP_ENV__Reason;
    char* SOAP_ENV__Node;
    char* SOAP_ENV__Role;
    struct SOAP_ENV__Detail* SOAP_ENV__Detail;
};

// The generator's ten functions of an envelope record.
#define SOAP_ENV_RECORD_FUNCTIONS(T)                                                                         \
    void soap_default_##T(struct soap* soap, struct T* a);                                                   \
    void soap_serialize_##T(struct soap* soap, const struct T* a);                                           \
    int soap_put_##T(struct soap* soap, const struct T* a, const char* tag, const char* type);               \
    int soap_out_##T(struct soap* soap, const char* tag, int id, const struct T* a, const char* type);       \
    struct T* soap_get_##T(struct soap* soap, struct T* a, const char* tag, const char* type);               \
    struct T* soap_in_##T(struct soap* soap, const char* tag, struct T* a, const char* type);                \
    struct T* soap_new_##T(struct soap* soap, int n = -1);                                                   \
    void soap_delete_##T(struct soap* soap, struct T* a);                                                    \
    struct T* soap_instantiate_##T(struct soap* soap, int n, const char* type, const char* arrayType, size_t* size); \
    void soap_copy_##T(struct soap* soap, int st, int tt, void* p, size_t index, const void* q, void** x);

SOAP_ENV_RECORD_FUNCTIONS(SOAP_ENV__Header)
SOAP_ENV_RECORD_FUNCTIONS(SOAP_ENV__Code)
SOAP_ENV_RECORD_FUNCTIONS(SOAP_ENV__Detail)
SOAP_ENV_RECORD_FUNCTIONS(SOAP_ENV__Reason)
SOAP_ENV_RECORD_FUNCTIONS(SOAP_ENV__Fault)

// The pointer types of the fault's records.
#define SOAP_ENV_POINTER_FUNCTIONS(T)                                                                      \
    void soap_serialize_PointerTo##T(struct soap* soap, struct T* const* a);                               \
    int soap_put_PointerTo##T(struct soap* soap, struct T* const* a, const char* tag, const char* type);   \
    int soap_out_PointerTo##T(struct soap* soap, const char* tag, int id, struct T* const* a, const char* type); \
    struct T** soap_get_PointerTo##T(struct soap* soap, struct T** a, const char* tag, const char* type);  \
    struct T** soap_in_PointerTo##T(struct soap* soap, const char* tag, struct T** a, const char* type);

SOAP_ENV_POINTER_FUNCTIONS(SOAP_ENV__Code)
SOAP_ENV_POINTER_FUNCTIONS(SOAP_ENV__Detail)
SOAP_ENV_POINTER_FUNCTIONS(SOAP_ENV__Reason)

// Creates the fault record when missing and, in SOAP 1.2, its Code and
// Reason records.
void soap_fault(struct soap* soap);
