/*
 * Connects the SOAP runtime to the client's own types through switches over type ids and a search
 * by element name. On reading, soap_getelement picks a reader from the id recorded for a
 * reference, then from the xsi:type or element name; soap_getindependent loops over it, and
 * soap_ignore_element skips what no reader takes. On writing, soap_markelement must have counted
 * the references before soap_putindependent writes the shared values through soap_putelement.
 * Creation and deletion share one type list, so an object is destroyed under the type it was made
 * with. The basic types at the end are thin calls into the runtime, and all errors travel in
 * soap->error.
 */
#include "webservice/TypeRegistry.h"

#include "webservice/OperationWrappers.h"
#include "webservice/SoapEnvelope.h"
#include "webservice/SoapSerializerParts.h"

// -- dispatch by type id or element name

int soap_getindependent(struct soap* soap)
{
    // The id that soap_getelement reports is not needed here. What matters is that each element is
    // consumed, so that the references waiting for it are completed.
    int t = 0;
    for (;;) {
        // A null result has two meanings: with an error set the loop ends, without one the reader
        // merely had no object to hand over and the loop moves on.
        if (soap_getelement(soap, &t)) continue;
        if (soap->error || soap_ignore_element(soap)) break;
    }
    // Running out of elements is the normal way for the loop to end, so those two codes become
    // success. Any other code, such as SOAP_TAG_MISMATCH for an element no reader knows, is
    // returned.
    if (soap->error == SOAP_NO_TAG || soap->error == SOAP_EOF) soap->error = SOAP_OK;
    return soap->error;
}

namespace {

// A string read by dispatch is handed over as the string itself.
char* StringValue(char** p)
{
    // Null stands both for a failed read and for a string that is itself null; only soap->error
    // tells the two apart.
    return p ? *p : nullptr;
}

// The message elements, tried from the last class to the first; bMatched
// tells whether the name was one of them.
void* ReadMessageByName(struct soap* soap, const char* pszName, int* type, bool& bMatched)
{
    // Set before the tests because the macros below return from inside this function. The flag is
    // needed beside the pointer: a matched message whose read failed also gives null, and the
    // caller must not then try other types.
    bMatched = true;
// soap_match_tag returns 0 on a match, hence the negation. The type is stored before the read, so
// it is set even when the read fails.
#define NEWS_MATCH_MESSAGE(T, ELEMENT)                          \
    if (!soap_match_tag(soap, pszName, ELEMENT)) {              \
        *type = SOAP_TYPE_##T;                                  \
        return soap_in_##T(soap, nullptr, nullptr, nullptr);    \
    }
// With op RefreshXmlFile this tests "ns1:RefreshXmlFileResponse", then "ns1:RefreshXmlFile". The
// number k is not used.
#define NEWS_MATCH_OPERATION(k, op)                                      \
    NEWS_MATCH_MESSAGE(op##Response, "ns1:" #op "Response")              \
    NEWS_MATCH_MESSAGE(op##Request, "ns1:" #op)
    // The operations in reverse order, so that every response is tried
    // before its request and the last operation first.
    NEWS_MATCH_OPERATION(13, GetGGXXContent)
    NEWS_MATCH_OPERATION(12, ConvertHexToString)
    NEWS_MATCH_OPERATION(11, RefreshXmlFile)
    NEWS_MATCH_OPERATION(10, GetMarqueeNewsContentByNewsID)
    NEWS_MATCH_OPERATION(9, GetStockHistoryNewsContentByID)
    NEWS_MATCH_OPERATION(8, GetF9NewsContentByNewsID)
    NEWS_MATCH_OPERATION(7, Get181F9ContentByNewsID)
    NEWS_MATCH_OPERATION(6, GetminiF10ContentByNewsID)
    NEWS_MATCH_OPERATION(5, GetYanJiuNewsContentByNewsID)
    NEWS_MATCH_OPERATION(4, GetDaPanNewsContentByNewsID)
    NEWS_MATCH_OPERATION(3, GetNewsContentByNewsID)
    NEWS_MATCH_OPERATION(2, ORKLogOutAuthentication)
    NEWS_MATCH_OPERATION(1, ORKLoginAuthentication)
#undef NEWS_MATCH_OPERATION
#undef NEWS_MATCH_MESSAGE
    bMatched = false;
    return nullptr;
}

}  // namespace

// Reads the next element, whatever its type, and reports the type id in *type. The element is only
// peeked at until a reader is chosen, so after a mismatch it can still be skipped by
// soap_ignore_element.
void* soap_getelement(struct soap* soap, int* type)
{
    if (soap_peek_element(soap)) return nullptr;
    // The element's own id is looked up first, since an earlier reference to it may have recorded
    // the expected type. Without an id, or when that id is unknown, the href decides; if that
    // fails too, *type is 0 and the names below are tried.
    if (!*soap->id || !(*type = soap_lookup_type(soap, soap->id))) *type = soap_lookup_type(soap, soap->href);
    switch (*type) {
    case SOAP_TYPE_int: return soap_in_int(soap, nullptr, nullptr, "xsd:int");
    case SOAP_TYPE_byte: return soap_in_byte(soap, nullptr, nullptr, "xsd:byte");
    case SOAP_TYPE_string: return StringValue(soap_in_string(soap, nullptr, nullptr, "xsd:string"));
#define NEWS_GET_POINTERS(k, op)                                                                           \
    case SOAP_TYPE_PointerTo##op##Request:                                                                 \
        return soap_in_PointerTo##op##Request(soap, nullptr, nullptr, "ns1:" #op);                         \
    case SOAP_TYPE_PointerTo##op##Response:                                                                \
        return soap_in_PointerTo##op##Response(soap, nullptr, nullptr, "ns1:" #op "Response");
        // Only the pointer types of the messages are listed. A recorded id of a message class
        // itself falls to the default branch and is settled by element name below.
        NEWS_SERVICE_OPERATIONS(NEWS_GET_POINTERS)
#undef NEWS_GET_POINTERS
    default: break;
    }
    // An explicit xsi:type wins over the element name: an element "id" with xsi:type "xsd:int" is
    // read as an int, and so is an untyped element named "xsd:int".
    const char* pszType = *soap->type ? soap->type : soap->tag;
    if (!soap_match_tag(soap, pszType, "xsd:byte")) {
        *type = SOAP_TYPE_byte;
        return soap_in_byte(soap, nullptr, nullptr, nullptr);
    }
    if (!soap_match_tag(soap, pszType, "xsd:int")) {
        *type = SOAP_TYPE_int;
        return soap_in_int(soap, nullptr, nullptr, nullptr);
    }
    if (!soap_match_tag(soap, pszType, "xsd:string")) {
        *type = SOAP_TYPE_string;
        return StringValue(soap_in_string(soap, nullptr, nullptr, nullptr));
    }
    bool bMatched = false;
    // Messages are matched on the element name alone, even when an xsi:type is present, unlike the
    // basic types around this call.
    void* p = ReadMessageByName(soap, soap->tag, type, bMatched);
    if (bMatched) return p;
    if (!soap_match_tag(soap, pszType, "xsd:QName")) {
        *type = SOAP_TYPE__QName;
        return StringValue(soap_in__QName(soap, nullptr, nullptr, nullptr));
    }
    soap->error = SOAP_TAG_MISMATCH;
    return nullptr;
}

int soap_ignore_element(struct soap* soap)
{
    // At the end of the siblings this gives SOAP_NO_TAG, the code on which ReadChildren and the
    // loop below end normally.
    if (soap_peek_element(soap)) return soap->error;
    // An entry marked mustUnderstand may not be dropped silently, unless it is addressed to
    // another receiver.
    if (soap->mustUnderstand && !soap->other) return soap->error = SOAP_MUSTUNDERSTAND;
    // Strict mode allows unknown elements only in the header. The pattern "SOAP-ENV:" has no local
    // name, so it matches any element of the envelope's namespace; such elements are never skipped
    // in either mode.
    if (((soap->mode & SOAP_XML_STRICT) && soap->part != SOAP_IN_HEADER) || !soap_match_tag(soap, soap->tag, "SOAP-ENV:"))
        return soap->error = SOAP_TAG_MISMATCH;
    // An element with an id is read, so that references to it resolve.
    int t = 0;
    // If the read yields an object, the whole element has been consumed and nothing is left to
    // skip.
    if (*soap->id && soap_getelement(soap, &t)) return soap->error;
    // Accepts the start tag. While peeked stays set, the recursive call below would see this same
    // element again instead of its first child.
    soap->peeked = 0;
    // The optional callback can refuse the skip by returning an error, which then becomes the
    // result.
    soap->error = soap->fignore ? soap->fignore(soap, soap->tag) : SOAP_OK;
    if (!soap->error && soap->body) {
        // Entered here, not through the runtime: its nesting limit is
        // checked here too, so that a hostile reply cannot recurse deeper.
        if (soap->level >= soap->maxlevel) return soap->error = SOAP_LEVEL;
        // Counts this element as entered, so each nested call compares a level one higher: with
        // maxlevel 10, an element with content met at level 9 is entered, one met at level 10
        // gives SOAP_LEVEL.
        soap->level++;
        while (!soap_ignore_element(soap)) {
        }
        // Only the regular end of the children leads on to the end tag, whose name is not compared
        // because the tag is null. Any other error from a child is left as it is and stops the
        // outer calls too.
        if (soap->error == SOAP_NO_TAG) soap->error = soap_element_end_in(soap, nullptr);
    }
    return soap->error;
}

int soap_putindependent(struct soap* soap)
{
    // Shared values are written separately only in SOAP 1.1 with an encoding style, and not in
    // tree or graph mode. Otherwise this succeeds without writing anything.
    if (soap->version != 1 || !soap->encodingStyle || (soap->mode & (SOAP_XML_TREE | SOAP_XML_GRAPH))) return SOAP_OK;
    // Walks the runtime's table of marked pointers bucket by bucket, so the values come out in
    // hash order, not in the order they were referenced.
    for (int i = 0; i < SOAP_PTRHASH; ++i) {
        for (struct soap_plist* pp = soap->pht[i]; pp; pp = pp->next) {
            // A mark of 2 denotes a value referenced more than once. The tag "id" is only a
            // default, which some types in soap_putelement replace by their own element name.
            if ((pp->mark1 == 2 || pp->mark2 == 2) && soap_putelement(soap, pp->ptr, "id", pp->id, pp->type))
                return soap->error;
        }
    }
    return SOAP_OK;
}

int soap_putelement(struct soap* soap, const void* ptr, const char* tag, int id, int type)
{
    switch (type) {
    case SOAP_TYPE_int: return soap_out_int(soap, tag, id, static_cast<const int*>(ptr), "xsd:int");
    case SOAP_TYPE_byte: return soap_out_byte(soap, tag, id, static_cast<const char*>(ptr), "xsd:byte");
    case SOAP_TYPE_string: {
        // For strings ptr is the character data itself, while the writer wants the address of a
        // char pointer; the local variable supplies it. The cast only fits the signature.
        char* s = static_cast<char*>(const_cast<void*>(ptr));
        return soap_out_string(soap, tag, id, &s, "xsd:string");
    }
    case SOAP_TYPE__QName: {
        // A qualified name is always written as the element "xsd:QName".
        char* s = static_cast<char*>(const_cast<void*>(ptr));
        return soap_out_string(soap, "xsd:QName", id, &s, nullptr);
    }
// Messages ignore the caller's tag and go out under their own element name, whereas the pointer
// types below keep the tag and pass that name as the type.
#define NEWS_PUT_MESSAGE(T, ELEMENT) \
    case SOAP_TYPE_##T: return static_cast<const T*>(ptr)->soap_out(soap, ELEMENT, id, nullptr);
#define NEWS_PUT_OPERATION(k, op)                                                                       \
    NEWS_PUT_MESSAGE(op##Request, "ns1:" #op)                                                           \
    NEWS_PUT_MESSAGE(op##Response, "ns1:" #op "Response")                                               \
    case SOAP_TYPE_PointerTo##op##Request:                                                              \
        return soap_out_PointerTo##op##Request(soap, tag, id, static_cast<op##Request* const*>(ptr), "ns1:" #op); \
    case SOAP_TYPE_PointerTo##op##Response:                                                             \
        return soap_out_PointerTo##op##Response(soap, tag, id, static_cast<op##Response* const*>(ptr),  \
                                                "ns1:" #op "Response");
        // Types without a case, the wrappers among them, reach the default branch, which writes
        // nothing and reports success.
        NEWS_SERVICE_OPERATIONS(NEWS_PUT_OPERATION)
#undef NEWS_PUT_OPERATION
#undef NEWS_PUT_MESSAGE
    default: return SOAP_OK;
    }
}

// Registers what the object refers to, so that values used several times are known before anything
// is written. Ints and bytes refer to nothing and need no case. The wrappers do have cases here,
// although soap_putelement does not write them.
void soap_markelement(struct soap* soap, const void* ptr, int type)
{
    switch (type) {
    case SOAP_TYPE_string:
    case SOAP_TYPE__QName: {
        char* s = static_cast<char*>(const_cast<void*>(ptr));
        soap_serialize_string(soap, &s);
        break;
    }
#define NEWS_MARK_OPERATION(k, op)                                                                          \
    case SOAP_TYPE_##op##Request: static_cast<const op##Request*>(ptr)->soap_serialize(soap); break;        \
    case SOAP_TYPE_##op##Response: static_cast<const op##Response*>(ptr)->soap_serialize(soap); break;      \
    case SOAP_TYPE_PointerTo##op##Request:                                                                  \
        soap_serialize_PointerTo##op##Request(soap, static_cast<op##Request* const*>(ptr));                 \
        break;                                                                                              \
    case SOAP_TYPE_PointerTo##op##Response:                                                                 \
        soap_serialize_PointerTo##op##Response(soap, static_cast<op##Response* const*>(ptr));               \
        break;                                                                                              \
    case SOAP_TYPE_##op##Wrapper: soap_serialize_##op##Wrapper(soap, static_cast<const op##Wrapper*>(ptr)); break; \
    case SOAP_TYPE_##op##Wrapper2: soap_serialize_##op##Wrapper2(soap, static_cast<const op##Wrapper2*>(ptr)); break;
        NEWS_SERVICE_OPERATIONS(NEWS_MARK_OPERATION)
#undef NEWS_MARK_OPERATION
    default: break;
    }
}

// The types the registry creates and deletes: each use defines
// NEWS_CREATABLE(T) for one type.
#define NEWS_CREATABLE_OPERATION(k, op) \
    NEWS_CREATABLE(op##Request)         \
    NEWS_CREATABLE(op##Response)        \
    NEWS_CREATABLE(op##Wrapper)         \
    NEWS_CREATABLE(op##Wrapper2)
// NEWS_CREATABLE is expanded only where this list is used, so soap_instantiate and soap_fdelete
// cover the same types: four for each of the 13 operations and five envelope records, 57 in all. A
// type added here needs a SOAP_TYPE_ id and a soap_instantiate_ function.
#define NEWS_CREATABLE_TYPES                               \
    NEWS_SERVICE_OPERATIONS(NEWS_CREATABLE_OPERATION)      \
    NEWS_CREATABLE(SOAP_ENV__Header)                       \
    NEWS_CREATABLE(SOAP_ENV__Code)                         \
    NEWS_CREATABLE(SOAP_ENV__Detail)                       \
    NEWS_CREATABLE(SOAP_ENV__Reason)                       \
    NEWS_CREATABLE(SOAP_ENV__Fault)

// Creates one object for a type id; the -1 asks for a single object instead of an array. An id
// outside the list gives null without setting an error here.
void* soap_instantiate(struct soap* soap, int t, const char* type, const char* arrayType, size_t* n)
{
    switch (t) {
#define NEWS_CREATABLE(T) \
    case SOAP_TYPE_##T: return soap_instantiate_##T(soap, -1, type, arrayType, n);
        NEWS_CREATABLE_TYPES
#undef NEWS_CREATABLE
    default: return nullptr;
    }
}

int soap_fdelete(struct soap*, struct soap_clist* p)
{
    // InstantiateOwned links the entry first and stores the pointer only once the allocation has
    // succeeded, so an entry may have no object to delete.
    if (!p->ptr) return SOAP_OK;
    // The entry holds a void pointer, so its recorded type id must select the real type for the
    // right destructor to run. An unlisted id deletes nothing and gives SOAP_ERR.
    switch (p->type) {
#define NEWS_CREATABLE(T)             \
    case SOAP_TYPE_##T:               \
        soapparts::DeleteOwned<T>(p); \
        return SOAP_OK;
        NEWS_CREATABLE_TYPES
#undef NEWS_CREATABLE
    default: return SOAP_ERR;
    }
}

// The runtime asks this when an object's type id differs from the expected one. The constant 0
// means that no type here counts as derived from another.
int soap_fbase(int, int)
{
    return 0;
}

void* soap_class_id_enter(struct soap* soap, const char* id, void* p, int t, size_t n, const char* type,
                          const char* arrayType)
{
    // Adds the registry's two callbacks to the runtime's call, so that it can create an object by
    // its type id and compare types without knowing the classes.
    return soap_id_enter(soap, id, p, t, n, type, arrayType, soap_instantiate, soap_fbase);
}

// -- basic types

void soap_default_byte(struct soap*, char* a)
{
    *a = 0;
}

void soap_default_int(struct soap*, int* a)
{
    *a = 0;
}

void soap_default_string(struct soap*, char** a)
{
    *a = nullptr;
}

void soap_default__QName(struct soap*, char** a)
{
    *a = nullptr;
}

void soap_serialize_string(struct soap* soap, char* const* a)
{
    // Registers the character data, not the variable that points to it: two fields holding the
    // same char pointer count as two references to one value.
    soap_reference(soap, *a, SOAP_TYPE_string);
}

void soap_serialize__QName(struct soap* soap, char* const* a)
{
    soap_reference(soap, *a, SOAP_TYPE_string);
}

int soap_put_byte(struct soap* soap, const char* a, const char* tag, const char* type)
{
    return soapparts::PutValue(soap, a, SOAP_TYPE_byte, tag, type, soap_out_byte);
}

int soap_put_int(struct soap* soap, const int* a, const char* tag, const char* type)
{
    return soapparts::PutValue(soap, a, SOAP_TYPE_int, tag, type, soap_out_int);
}

int soap_put_string(struct soap* soap, char* const* a, const char* tag, const char* type)
{
    // PutValue deduces its value type from the argument, here char*, so the same template serves
    // strings, ints and bytes.
    return soapparts::PutValue(soap, a, SOAP_TYPE_string, tag, type, soap_out_string);
}

int soap_put__QName(struct soap* soap, char* const* a, const char* tag, const char* type)
{
    return soapparts::PutValue(soap, a, SOAP_TYPE__QName, tag, type, soap_out__QName);
}

int soap_out_byte(struct soap* soap, const char* tag, int id, const char* a, const char* type)
{
    return soap_outbyte(soap, tag, id, a, type, SOAP_TYPE_byte);
}

int soap_out_int(struct soap* soap, const char* tag, int id, const int* a, const char* type)
{
    return soap_outint(soap, tag, id, a, type, SOAP_TYPE_int);
}

int soap_out_string(struct soap* soap, const char* tag, int id, char* const* a, const char* type)
{
    // The type id has to be the one soap_serialize_string registers under, because the runtime
    // looks up a shared value by pointer and type together.
    return soap_outstring(soap, tag, id, a, type, SOAP_TYPE_string);
}

int soap_out__QName(struct soap* soap, const char* tag, int id, char* const* a, const char* type)
{
    return soap_outstring(soap, tag, id, a, type, SOAP_TYPE__QName);
}

char* soap_get_byte(struct soap* soap, char* a, const char* tag, const char* type)
{
    // The value is returned even if reading the independent elements after it fails; that failure
    // shows only in soap->error.
    return soapparts::GetValue(soap, a, tag, type, soap_in_byte);
}

int* soap_get_int(struct soap* soap, int* a, const char* tag, const char* type)
{
    return soapparts::GetValue(soap, a, tag, type, soap_in_int);
}

char** soap_get_string(struct soap* soap, char** a, const char* tag, const char* type)
{
    return soapparts::GetValue(soap, a, tag, type, soap_in_string);
}

char** soap_get__QName(struct soap* soap, char** a, const char* tag, const char* type)
{
    return soapparts::GetValue(soap, a, tag, type, soap_in__QName);
}

char* soap_in_byte(struct soap* soap, const char* tag, char* a, const char* type)
{
    // A null tag accepts any element name and a null a makes the runtime provide the storage;
    // soap_getelement relies on both, here and in the other readers.
    return soap_inbyte(soap, tag, a, type, SOAP_TYPE_byte);
}

int* soap_in_int(struct soap* soap, const char* tag, int* a, const char* type)
{
    return soap_inint(soap, tag, a, type, SOAP_TYPE_int);
}

char** soap_in_string(struct soap* soap, const char* tag, char** a, const char* type)
{
    // The two -1 arguments and the null set no length limits and no pattern.
    return soap_instring(soap, tag, a, type, SOAP_TYPE_string, 1, -1, -1, nullptr);
}

char** soap_in__QName(struct soap* soap, const char* tag, char** a, const char* type)
{
    // Differs from soap_in_string in the type id and in the flag, 2 instead of 1, so the two
    // readers are not interchangeable.
    return soap_instring(soap, tag, a, type, SOAP_TYPE__QName, 2, -1, -1, nullptr);
}
