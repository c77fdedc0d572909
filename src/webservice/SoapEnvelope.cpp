/*
 * Reads and writes the SOAP header and fault records, and supplies the callbacks through which the
 * runtime reaches them. InRecord and OutRecord do the work common to the records, while each
 * record's own pair of functions names its children. The records hang off the context as
 * soap->header and soap->fault, which the callbacks create, fill and send. The protocol version in
 * the context decides which fields of a fault carry its texts: plain fields for SOAP 1.1, nested
 * Code, Reason and Detail records for SOAP 1.2. The accessors at the end hide that choice from the
 * runtime.
 */
#include "webservice/SoapEnvelope.h"

#include "webservice/SoapSerializerParts.h"

namespace {

using namespace soapparts;

// Reads a record's element: entered under its id attribute (created in the
// context's memory when none is given), always reset, then its children.
template <class T, class TryField>
T* InRecord(struct soap* soap, const char* tag, T* a, int nType, int nFields, TryField tryField)
{
    // Nothing is allocated or reset until the start tag has matched, so a mismatch leaves the
    // caller's record as it was.
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = static_cast<T*>(soap_id_enter(soap, soap->id, a, nType, sizeof(T), nullptr, nullptr, nullptr, nullptr));
    if (!a) return nullptr;
    *a = T();
    // An element without content of its own may be a reference to a record given elsewhere, so it
    // goes to ReadReference instead of the child loop.
    if (!HasOwnContent(soap)) return ReadReference<T>(soap, tag, a, nType, nullptr);
    // The callback gets a field's index and the record, and answers whether it took the current
    // element. The field count must match the indexes the callback handles: with a count one too
    // low, the last field would not be offered.
    if (!ReadChildren(soap, nFields, [&](int i) { return tryField(i, a); })) return nullptr;
    if (soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

// Writes a record's element; like every writer here it reports success and
// leaves a failure in the context's error code.
template <class T, class WriteFields>
int OutRecord(struct soap* soap, const char* tag, int id, const T* a, int nType, const char* type, WriteFields write)
{
    // If the start tag can't be written, the children and the end tag are skipped. SOAP_OK is
    // still returned, so the outcome has to be read from soap->error.
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, nType), type)) return SOAP_OK;
    write();
    soap_element_end_out(soap, tag);
    return SOAP_OK;
}

// A qualified name is written in the prefixes of the namespace table.
void OutQName(struct soap* soap, const char* tag, char* const* a)
{
    // The converted name goes into a local variable because the writer wants the address of a
    // string pointer. The record's own field keeps its original form.
    char* pszName = const_cast<char*>(soap_QName2s(soap, *a));
    soap_out__QName(soap, tag, -1, &pszName, "");
}

// The Try helpers share one pattern: the gate is asked first, and the reader runs only if the gate
// allows it. An error that has to stop the reading is thus not overwritten by a further attempt.
bool TryQName(struct soap* soap, const char* tag, char** a)
{
    return MayTryOther(soap) && soap_in__QName(soap, tag, a, "");
}

// Strings have a gate of their own, MayTryString; qualified names and record pointers go through
// MayTryOther. A new field has to use the one that fits its kind.
bool TryString(struct soap* soap, const char* tag, char** a)
{
    return MayTryString(soap) && soap_in_string(soap, tag, a, "xsd:string");
}

// The reader is passed in as a function, so one template serves the code, reason and detail
// pointers. The slot has been reset by InRecord before it gets here.
template <class T>
bool TryPointer(struct soap* soap, const char* tag, T** a, T** (*fIn)(struct soap*, const char*, T**, const char*))
{
    return MayTryOther(soap) && fIn(soap, tag, a, "");
}

// The null record makes InRecord create one in the context's memory, so the result belongs to the
// context and must not be freed separately.
template <class T>
T* ReadNewRecord(struct soap* soap, const char* tag, T* (*fIn)(struct soap*, const char*, T*, const char*))
{
    return fIn(soap, tag, nullptr, nullptr);
}

// Reading a code is recursive: this table calls soap_in_SOAP_ENV__Code, which reads a Subcode
// through the same table. A Code holding a Subcode that holds another Subcode becomes a chain of
// three records.
const PointerOps<SOAP_ENV__Code> kCodePointer{
    SOAP_TYPE_PointerToSOAP_ENV__Code, SOAP_TYPE_SOAP_ENV__Code, soap_serialize_SOAP_ENV__Code,
    soap_out_SOAP_ENV__Code, [](struct soap* soap, const char* tag) { return ReadNewRecord(soap, tag, soap_in_SOAP_ENV__Code); }};
// Serves two fields of the fault, the SOAP 1.1 detail and the SOAP 1.2 Detail; the element name
// comes from the caller.
const PointerOps<SOAP_ENV__Detail> kDetailPointer{
    SOAP_TYPE_PointerToSOAP_ENV__Detail, SOAP_TYPE_SOAP_ENV__Detail, soap_serialize_SOAP_ENV__Detail,
    soap_out_SOAP_ENV__Detail, [](struct soap* soap, const char* tag) { return ReadNewRecord(soap, tag, soap_in_SOAP_ENV__Detail); }};
const PointerOps<SOAP_ENV__Reason> kReasonPointer{
    SOAP_TYPE_PointerToSOAP_ENV__Reason, SOAP_TYPE_SOAP_ENV__Reason, soap_serialize_SOAP_ENV__Reason,
    soap_out_SOAP_ENV__Reason, [](struct soap* soap, const char* tag) { return ReadNewRecord(soap, tag, soap_in_SOAP_ENV__Reason); }};

}  // namespace

// -- the functions every record has in common

#define SOAP_ENV_RECORD_COMMON(T)                                                                              \
    int soap_put_##T(struct soap* soap, const struct T* a, const char* tag, const char* type)                  \
    {                                                                                                          \
        return PutValue(soap, a, SOAP_TYPE_##T, tag, type, soap_out_##T);                                     \
    }                                                                                                          \
    struct T* soap_get_##T(struct soap* soap, struct T* a, const char* tag, const char* type)                  \
    {                                                                                                          \
        return GetValue(soap, a, tag, type, soap_in_##T);                                                     \
    }                                                                                                          \
    struct T* soap_new_##T(struct soap* soap, int n) { return soap_instantiate_##T(soap, n, nullptr, nullptr, nullptr); } \
    void soap_delete_##T(struct soap* soap, struct T* a) { soap_delete(soap, a); }                             \
    struct T* soap_instantiate_##T(struct soap* soap, int n, const char*, const char*, size_t* size)           \
    {                                                                                                          \
        return InstantiateOwned<T>(soap, SOAP_TYPE_##T, n, size);                                              \
    }                                                                                                          \
    void soap_copy_##T(struct soap*, int, int, void* p, size_t, const void* q, void**)                         \
    {                                                                                                          \
        *static_cast<T*>(p) = *static_cast<const T*>(q);                                                       \
    }

// The macro relies on each record's own in and out functions and adds the rest. The copy function
// assigns member by member, so strings and nested records are shared between source and copy, not
// duplicated.
SOAP_ENV_RECORD_COMMON(SOAP_ENV__Header)
SOAP_ENV_RECORD_COMMON(SOAP_ENV__Code)
SOAP_ENV_RECORD_COMMON(SOAP_ENV__Detail)
SOAP_ENV_RECORD_COMMON(SOAP_ENV__Reason)
SOAP_ENV_RECORD_COMMON(SOAP_ENV__Fault)

#define SOAP_ENV_POINTER_DEFINE(T, OPS)                                                                        \
    void soap_serialize_PointerTo##T(struct soap* soap, struct T* const* a) { SerializePointer(soap, a, OPS); } \
    int soap_put_PointerTo##T(struct soap* soap, struct T* const* a, const char* tag, const char* type)        \
    {                                                                                                          \
        return PutPointer(soap, a, tag, type, OPS);                                                            \
    }                                                                                                          \
    int soap_out_PointerTo##T(struct soap* soap, const char* tag, int id, struct T* const* a, const char* type) \
    {                                                                                                          \
        return OutPointer(soap, tag, id, a, type, OPS);                                                        \
    }                                                                                                          \
    struct T** soap_get_PointerTo##T(struct soap* soap, struct T** a, const char* tag, const char*)            \
    {                                                                                                          \
        return GetPointer(soap, a, tag, OPS);                                                                  \
    }                                                                                                          \
    struct T** soap_in_PointerTo##T(struct soap* soap, const char* tag, struct T** a, const char*)             \
    {                                                                                                          \
        return InPointer(soap, tag, a, OPS);                                                                   \
    }

SOAP_ENV_POINTER_DEFINE(SOAP_ENV__Code, kCodePointer)
SOAP_ENV_POINTER_DEFINE(SOAP_ENV__Detail, kDetailPointer)
SOAP_ENV_POINTER_DEFINE(SOAP_ENV__Reason, kReasonPointer)

// -- SOAP_ENV__Header: no fields; every entry of a reply's header is skipped

void soap_default_SOAP_ENV__Header(struct soap*, struct SOAP_ENV__Header*)
{
}

// There is no field to mark, but soap_serializeheader and the runtime's usual order of serialise,
// then put, still need the function.
void soap_serialize_SOAP_ENV__Header(struct soap*, const struct SOAP_ENV__Header*)
{
}

int soap_out_SOAP_ENV__Header(struct soap* soap, const char* tag, int id, const struct SOAP_ENV__Header* a,
                              const char* type)
{
    // The empty writer gives a start tag directly followed by its end tag.
    return OutRecord(soap, tag, id, a, SOAP_TYPE_SOAP_ENV__Header, type, [] {});
}

struct SOAP_ENV__Header* soap_in_SOAP_ENV__Header(struct soap* soap, const char* tag, struct SOAP_ENV__Header* a,
                                                  const char*)
{
    // With no fields, and a callback that refuses whatever it is offered, no entry of the header
    // is ever stored.
    return InRecord(soap, tag, a, SOAP_TYPE_SOAP_ENV__Header, 0, [](int, SOAP_ENV__Header*) { return false; });
}

// -- SOAP_ENV__Code

void soap_default_SOAP_ENV__Code(struct soap* soap, struct SOAP_ENV__Code* a)
{
    // A record fresh from soap_new has to pass through here before it is used, as soap_fault does.
    // Code that follows the Subcode chain depends on a null at its end.
    soap_default__QName(soap, &a->SOAP_ENV__Value);
    a->SOAP_ENV__Subcode = nullptr;
}

// Serialising comes before writing: it marks what the record points to, so that the writer knows
// which objects are referred to more than once. It has to cover the same fields as the out
// function.
void soap_serialize_SOAP_ENV__Code(struct soap* soap, const struct SOAP_ENV__Code* a)
{
    soap_serialize__QName(soap, &a->SOAP_ENV__Value);
    soap_serialize_PointerToSOAP_ENV__Code(soap, &a->SOAP_ENV__Subcode);
}

int soap_out_SOAP_ENV__Code(struct soap* soap, const char* tag, int id, const struct SOAP_ENV__Code* a, const char* type)
{
    return OutRecord(soap, tag, id, a, SOAP_TYPE_SOAP_ENV__Code, type, [&] {
        // SOAP 1.2 fixes this order: Value first, then the optional Subcode.
        OutQName(soap, "SOAP-ENV:Value", &a->SOAP_ENV__Value);
        soap_out_PointerToSOAP_ENV__Code(soap, "SOAP-ENV:Subcode", -1, &a->SOAP_ENV__Subcode, "");
    });
}

struct SOAP_ENV__Code* soap_in_SOAP_ENV__Code(struct soap* soap, const char* tag, struct SOAP_ENV__Code* a, const char*)
{
    // Index 0 is Value and index 1 is Subcode, which makes the two fields announced in the call.
    return InRecord(soap, tag, a, SOAP_TYPE_SOAP_ENV__Code, 2, [soap](int i, SOAP_ENV__Code* r) {
        if (i == 0) return TryQName(soap, "SOAP-ENV:Value", &r->SOAP_ENV__Value);
        return TryPointer(soap, "SOAP-ENV:Subcode", &r->SOAP_ENV__Subcode, soap_in_PointerToSOAP_ENV__Code);
    });
}

// -- SOAP_ENV__Detail: a typed object the registry recognises, else the first
// child as literal XML

void soap_default_SOAP_ENV__Detail(struct soap*, struct SOAP_ENV__Detail* a)
{
    // The type id and the untyped pointer belong together: the id tells the runtime what the
    // pointer refers to. Set or clear both at once; 0 with null stands for no typed object.
    a->__type = 0;
    a->fault = nullptr;
    a->__any = nullptr;
}

void soap_serialize_SOAP_ENV__Detail(struct soap* soap, const struct SOAP_ENV__Detail* a)
{
    // Just the typed object is marked. The literal XML is a plain string and takes no part in
    // reference tracking.
    soap_markelement(soap, a->fault, a->__type);
}

int soap_out_SOAP_ENV__Detail(struct soap* soap, const char* tag, int id, const struct SOAP_ENV__Detail* a,
                              const char* type)
{
    return OutRecord(soap, tag, id, a, SOAP_TYPE_SOAP_ENV__Detail, type, [&] {
        soap_putelement(soap, a->fault, "fault", -1, a->__type);
        // The leading "-" in the name means that no element is written around the text. It goes
        // out as markup without escaping, so the string must already be well-formed XML.
        soap_outliteral(soap, "-any", &a->__any, nullptr);
    });
}

struct SOAP_ENV__Detail* soap_in_SOAP_ENV__Detail(struct soap* soap, const char* tag, struct SOAP_ENV__Detail* a,
                                                  const char*)
{
    return InRecord(soap, tag, a, SOAP_TYPE_SOAP_ENV__Detail, 2, [soap](int i, SOAP_ENV__Detail* r) {
        // The typed attempt has to come first. The literal reader accepts an element of whatever
        // name, so in front it would take children that the registry could have turned into
        // objects. The assignment inside the condition stores the object, and soap_getelement
        // reports its type id through r->__type.
        if (i == 0) return MayTryOther(soap) && (r->fault = soap_getelement(soap, &r->__type)) != nullptr;
        return MayTryString(soap) && soap_inliteral(soap, "-any", &r->__any) != nullptr;
    });
}

// -- SOAP_ENV__Reason

void soap_default_SOAP_ENV__Reason(struct soap* soap, struct SOAP_ENV__Reason* a)
{
    // The text starts out as the runtime's default string, so a Reason made by soap_fault is well
    // defined before a message is written into its slot.
    soap_default_string(soap, &a->SOAP_ENV__Text);
}

void soap_serialize_SOAP_ENV__Reason(struct soap* soap, const struct SOAP_ENV__Reason* a)
{
    // Marks the one string the out function writes.
    soap_serialize_string(soap, &a->SOAP_ENV__Text);
}

int soap_out_SOAP_ENV__Reason(struct soap* soap, const char* tag, int id, const struct SOAP_ENV__Reason* a,
                              const char* type)
{
    return OutRecord(soap, tag, id, a, SOAP_TYPE_SOAP_ENV__Reason, type,
                     [&] { soap_out_string(soap, "SOAP-ENV:Text", -1, &a->SOAP_ENV__Text, ""); });
}

struct SOAP_ENV__Reason* soap_in_SOAP_ENV__Reason(struct soap* soap, const char* tag, struct SOAP_ENV__Reason* a,
                                                  const char*)
{
    // The index is ignored because there is a single field; a second one would need both a higher
    // count and a test of the index.
    return InRecord(soap, tag, a, SOAP_TYPE_SOAP_ENV__Reason, 1,
                    [soap](int, SOAP_ENV__Reason* r) { return TryString(soap, "SOAP-ENV:Text", &r->SOAP_ENV__Text); });
}

// -- SOAP_ENV__Fault: the SOAP 1.1 and the SOAP 1.2 children, each at most once

void soap_default_SOAP_ENV__Fault(struct soap* soap, struct SOAP_ENV__Fault* a)
{
    // Covers the fields of both protocol versions. The nested records start as null, which is how
    // soap_fault and the accessors recognise that they still have to be created.
    soap_default__QName(soap, &a->faultcode);
    soap_default_string(soap, &a->faultstring);
    soap_default_string(soap, &a->faultactor);
    a->detail = nullptr;
    a->SOAP_ENV__Code = nullptr;
    a->SOAP_ENV__Reason = nullptr;
    soap_default_string(soap, &a->SOAP_ENV__Node);
    soap_default_string(soap, &a->SOAP_ENV__Role);
    a->SOAP_ENV__Detail = nullptr;
}

// Visits the fields in the order in which the out function writes them. Both detail fields are
// handled, as a fault may have been filled under either version.
void soap_serialize_SOAP_ENV__Fault(struct soap* soap, const struct SOAP_ENV__Fault* a)
{
    soap_serialize__QName(soap, &a->faultcode);
    soap_serialize_string(soap, &a->faultstring);
    soap_serialize_string(soap, &a->faultactor);
    soap_serialize_PointerToSOAP_ENV__Detail(soap, &a->detail);
    soap_serialize_PointerToSOAP_ENV__Code(soap, &a->SOAP_ENV__Code);
    soap_serialize_PointerToSOAP_ENV__Reason(soap, &a->SOAP_ENV__Reason);
    soap_serialize_string(soap, &a->SOAP_ENV__Node);
    soap_serialize_string(soap, &a->SOAP_ENV__Role);
    soap_serialize_PointerToSOAP_ENV__Detail(soap, &a->SOAP_ENV__Detail);
}

int soap_out_SOAP_ENV__Fault(struct soap* soap, const char* tag, int id, const struct SOAP_ENV__Fault* a,
                             const char* type)
{
    // There is no version test here: all nine fields are handed to their writers. What sets the
    // versions apart is which fields were filled, and soap_fault adds Code and Reason records for
    // version 2 alone.
    return OutRecord(soap, tag, id, a, SOAP_TYPE_SOAP_ENV__Fault, type, [&] {
        OutQName(soap, "faultcode", &a->faultcode);
        soap_out_string(soap, "faultstring", -1, &a->faultstring, "");
        soap_out_string(soap, "faultactor", -1, &a->faultactor, "");
        soap_out_PointerToSOAP_ENV__Detail(soap, "detail", -1, &a->detail, "");
        soap_out_PointerToSOAP_ENV__Code(soap, "SOAP-ENV:Code", -1, &a->SOAP_ENV__Code, "");
        soap_out_PointerToSOAP_ENV__Reason(soap, "SOAP-ENV:Reason", -1, &a->SOAP_ENV__Reason, "");
        soap_out_string(soap, "SOAP-ENV:Node", -1, &a->SOAP_ENV__Node, "");
        soap_out_string(soap, "SOAP-ENV:Role", -1, &a->SOAP_ENV__Role, "");
        soap_out_PointerToSOAP_ENV__Detail(soap, "SOAP-ENV:Detail", -1, &a->SOAP_ENV__Detail, "");
    });
}

struct SOAP_ENV__Fault* soap_in_SOAP_ENV__Fault(struct soap* soap, const char* tag, struct SOAP_ENV__Fault* a,
                                                const char*)
{
    // The version isn't checked on reading either: unprefixed names are the SOAP 1.1 children,
    // SOAP-ENV names the SOAP 1.2 ones. The count 9 stands for indexes 0 to 8, with 8 handled by
    // the default branch, so a new child needs its own case and a higher count.
    return InRecord(soap, tag, a, SOAP_TYPE_SOAP_ENV__Fault, 9, [soap](int i, SOAP_ENV__Fault* r) {
        switch (i) {
        case 0: return TryQName(soap, "faultcode", &r->faultcode);
        case 1: return TryString(soap, "faultstring", &r->faultstring);
        case 2: return TryString(soap, "faultactor", &r->faultactor);
        case 3: return TryPointer(soap, "detail", &r->detail, soap_in_PointerToSOAP_ENV__Detail);
        case 4: return TryPointer(soap, "SOAP-ENV:Code", &r->SOAP_ENV__Code, soap_in_PointerToSOAP_ENV__Code);
        case 5: return TryPointer(soap, "SOAP-ENV:Reason", &r->SOAP_ENV__Reason, soap_in_PointerToSOAP_ENV__Reason);
        case 6: return TryString(soap, "SOAP-ENV:Node", &r->SOAP_ENV__Node);
        case 7: return TryString(soap, "SOAP-ENV:Role", &r->SOAP_ENV__Role);
        default: return TryPointer(soap, "SOAP-ENV:Detail", &r->SOAP_ENV__Detail, soap_in_PointerToSOAP_ENV__Detail);
        }
    });
}

// -- the callbacks of the runtime

void soap_serializeheader(struct soap* soap)
{
    // A context without a header is normal; nothing is marked then, and soap_putheader writes
    // nothing.
    if (soap->header) soap_serialize_SOAP_ENV__Header(soap, soap->header);
}

int soap_putheader(struct soap* soap)
{
    if (soap->header) {
        // The part tells the runtime which section of the envelope is being written. It is set
        // before the element and moved on after it, and stays untouched when there is no header.
        soap->part = SOAP_IN_HEADER;
        soap_out_SOAP_ENV__Header(soap, "SOAP-ENV:Header", 0, soap->header, nullptr);
        soap->part = SOAP_END_HEADER;
    }
    // Returned even if writing the header failed; the failure is found in soap->error.
    return SOAP_OK;
}

int soap_getheader(struct soap* soap)
{
    soap->part = SOAP_IN_HEADER;
    // The null record makes the reader create the header in the context's memory. A failed read
    // stores null here, dropping the pointer to any earlier header.
    soap->header = soap_in_SOAP_ENV__Header(soap, "SOAP-ENV:Header", nullptr, nullptr);
    soap->part = SOAP_END_HEADER;
    // Gives 1 on failure and 0 on success, not the error code itself; the cause is in soap->error.
    return soap->header == nullptr;
}

// Makes sure that the context has a fault to write into, and may be called repeatedly: it creates
// what is missing and leaves existing records and texts alone. On an empty version 2 context it
// makes three records, the fault, its Code and its Reason; under version 1 just the fault. Without
// memory a pointer stays null, so callers must test what they use.
void soap_fault(struct soap* soap)
{
    if (!soap->fault) {
        soap->fault = soap_new_SOAP_ENV__Fault(soap, -1);
        if (!soap->fault) return;
        // Must precede the tests below, which read the Code and Reason pointers of the new fault.
        soap_default_SOAP_ENV__Fault(soap, soap->fault);
    }
    if (soap->version == 2 && !soap->fault->SOAP_ENV__Code) {
        soap->fault->SOAP_ENV__Code = soap_new_SOAP_ENV__Code(soap, -1);
        if (soap->fault->SOAP_ENV__Code) soap_default_SOAP_ENV__Code(soap, soap->fault->SOAP_ENV__Code);
    }
    if (soap->version == 2 && !soap->fault->SOAP_ENV__Reason) {
        soap->fault->SOAP_ENV__Reason = soap_new_SOAP_ENV__Reason(soap, -1);
        if (soap->fault->SOAP_ENV__Reason) soap_default_SOAP_ENV__Reason(soap, soap->fault->SOAP_ENV__Reason);
    }
}

void soap_serializefault(struct soap* soap)
{
    // Completes the fault before marking it, so that the records soap_putfault writes afterwards
    // are the ones marked here.
    soap_fault(soap);
    if (soap->fault) soap_serialize_SOAP_ENV__Fault(soap, soap->fault);
}

int soap_putfault(struct soap* soap)
{
    // Creates nothing itself; without a fault it writes nothing and reports success. The fault is
    // expected to have been completed by soap_serializefault.
    if (soap->fault) return soap_put_SOAP_ENV__Fault(soap, soap->fault, "SOAP-ENV:Fault", nullptr);
    return SOAP_OK;
}

int soap_getfault(struct soap* soap)
{
    // Replaces the context's fault with a newly read one, or with null when reading fails, and
    // returns 1 in that case. Texts of an earlier fault are no longer reachable through the
    // context.
    return (soap->fault = soap_get_SOAP_ENV__Fault(soap, nullptr, "SOAP-ENV:Fault", nullptr)) == nullptr;
}

namespace {

// The slot of a fault text: in SOAP 1.2 a field of one of the fault's
// records (none when the record could not be made), in SOAP 1.1 a field of
// the fault itself.
template <class R>
const char** FaultSlot(struct soap* soap, R* pRecord, char* R::*pField12, char* SOAP_ENV__Fault::*pField11)
{
    // Callers run soap_fault first, so a null here means that the fault couldn't be created. The
    // casts turn the address of a char* field into the const char** the runtime's interface uses;
    // what is stored there goes straight into the record.
    if (!soap->fault) return nullptr;
    if (soap->version == 2) return pRecord ? const_cast<const char**>(&(pRecord->*pField12)) : nullptr;
    return const_cast<const char**>(&(soap->fault->*pField11));
}

}  // namespace

// The accessors hand out the slot the runtime writes a fault's texts into;
// they create the records on the way, and give NULL only when the context
// has no memory for them.
const char** soap_faultcode(struct soap* soap)
{
    // May create records, so the fault must be read again from the context afterwards. The slot is
    // Code/Value under version 2 and faultcode otherwise.
    soap_fault(soap);
    return FaultSlot(soap, soap->fault ? soap->fault->SOAP_ENV__Code : nullptr, &SOAP_ENV__Code::SOAP_ENV__Value,
                     &SOAP_ENV__Fault::faultcode);
}

// In SOAP 1.1 the subcode is the code itself.
const char** soap_faultsubcode(struct soap* soap)
{
    soap_fault(soap);
    SOAP_ENV__Code* pCode = soap->fault ? soap->fault->SOAP_ENV__Code : nullptr;
    // The subcode is made on demand, here and not in soap_fault, so a fault that never had its
    // subcode asked for is sent without one. Under version 1 this step is skipped, and text stored
    // through the returned slot replaces what soap_faultcode's slot held.
    if (soap->version == 2 && pCode && !pCode->SOAP_ENV__Subcode) {
        pCode->SOAP_ENV__Subcode = soap_new_SOAP_ENV__Code(soap, -1);
        if (pCode->SOAP_ENV__Subcode) soap_default_SOAP_ENV__Code(soap, pCode->SOAP_ENV__Subcode);
    }
    return FaultSlot(soap, pCode ? pCode->SOAP_ENV__Subcode : nullptr, &SOAP_ENV__Code::SOAP_ENV__Value,
                     &SOAP_ENV__Fault::faultcode);
}

// The slot is the Reason's Text under version 2 and faultstring under version 1. It holds a bare
// pointer, so a string stored there has to live as long as the fault is in use.
const char** soap_faultstring(struct soap* soap)
{
    soap_fault(soap);
    return FaultSlot(soap, soap->fault ? soap->fault->SOAP_ENV__Reason : nullptr, &SOAP_ENV__Reason::SOAP_ENV__Text,
                     &SOAP_ENV__Fault::faultstring);
}

const char** soap_faultdetail(struct soap* soap)
{
    soap_fault(soap);
    if (!soap->fault) return nullptr;
    // A reference to the pointer field, so that the record made below is attached to the fault by
    // the assignment itself.
    SOAP_ENV__Detail*& pDetail = soap->version == 1 ? soap->fault->detail : soap->fault->SOAP_ENV__Detail;
    if (!pDetail) {
        // Both branches take memory from the context. soap_malloc returns raw bytes, which is why
        // the defaults below must be set before any field is read.
        pDetail = soap->version == 1 ? static_cast<SOAP_ENV__Detail*>(soap_malloc(soap, sizeof(SOAP_ENV__Detail)))
                                     : soap_new_SOAP_ENV__Detail(soap, -1);
        if (!pDetail) return nullptr;
        soap_default_SOAP_ENV__Detail(soap, pDetail);
    }
    // The slot belongs to the literal XML and not to the typed object, so text stored here is sent
    // as markup.
    return const_cast<const char**>(&pDetail->__any);
}

// The runtime's readers of a fault's texts (for its messages): they look,
// and create nothing.
const char* soap_fault_subcode(struct soap* soap)
{
    // Doesn't call soap_fault, so asking for a text can't change the fault or use memory. Each
    // link of the chain is tested instead: under version 2 a missing Code or Subcode gives null.
    const SOAP_ENV__Fault* pFault = soap->fault;
    if (!pFault) return nullptr;
    if (soap->version == 2)
        return pFault->SOAP_ENV__Code && pFault->SOAP_ENV__Code->SOAP_ENV__Subcode
                   ? pFault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Value
                   : nullptr;
    return pFault->faultcode;
}

const char* soap_fault_string(struct soap* soap)
{
    const SOAP_ENV__Fault* pFault = soap->fault;
    if (!pFault) return nullptr;
    // A version 2 fault without a Reason gives null even if faultstring is filled; the fields of
    // the other version are not consulted.
    if (soap->version == 2) return pFault->SOAP_ENV__Reason ? pFault->SOAP_ENV__Reason->SOAP_ENV__Text : nullptr;
    return pFault->faultstring;
}

const char* soap_fault_detail(struct soap* soap)
{
    const SOAP_ENV__Fault* pFault = soap->fault;
    if (!pFault) return nullptr;
    // Picks the record by version and returns its literal XML. A detail that was read as a typed
    // object has no text here, so null doesn't prove that the fault came without a detail.
    const SOAP_ENV__Detail* pDetail = soap->version == 2 ? pFault->SOAP_ENV__Detail : pFault->detail;
    return pDetail ? pDetail->__any : nullptr;
}
