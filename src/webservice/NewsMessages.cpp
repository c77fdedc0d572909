#include "webservice/NewsMessages.h"

#include <iterator>

#include "webservice/SoapSerializerParts.h"

namespace {

// One child element of a message: a string field, or the int field.
template <class T>
struct FieldInfo
{
    const char* pszTag;
    char* T::*pString;
    int T::*pInt;
};

template <class T>
struct MessageInfo
{
    int nType;
    // The result child of a response that has one (its first field), else NULL.
    const char* pszResult;
    const FieldInfo<T>* pFields;
    int nFields;
    soapparts::CopyFunction fCopy;
};

template <class T>
const MessageInfo<T>& Info();

template <class T>
constexpr FieldInfo<T> StringField(const char* pszTag, char* T::*pField)
{
    return {pszTag, pField, nullptr};
}

template <class T>
constexpr FieldInfo<T> IntField(const char* pszTag, int T::*pField)
{
    return {pszTag, nullptr, pField};
}

template <class T>
void DefaultMessage(struct soap* soap, T* a)
{
    const MessageInfo<T>& info = Info<T>();
    a->soap = soap;
    for (int i = 0; i < info.nFields; ++i) {
        const FieldInfo<T>& f = info.pFields[i];
        if (f.pString)
            soap_default_string(soap, &(a->*f.pString));
        else
            soap_default_int(soap, &(a->*f.pInt));
    }
}

template <class T>
void SerializeMessage(struct soap* soap, const T* a)
{
    const MessageInfo<T>& info = Info<T>();
    for (int i = 0; i < info.nFields; ++i)
        if (info.pFields[i].pString) soap_serialize_string(soap, &(a->*info.pFields[i].pString));
}

// Through the virtual writer, as the class's own soap_put.
template <class T>
int PutMessage(struct soap* soap, const T* a, const char* tag, const char* type)
{
    return soapparts::PutValue<T>(soap, a, Info<T>().nType, tag, type,
                               [](struct soap* s, const char* t, int id, const T* p, const char* ty) {
                                   return p->soap_out(s, t, id, ty);
                               });
}

// A write failure stays in the context's error code, which the client call
// looks at after the send; the writer itself reports success.
template <class T>
int OutMessage(struct soap* soap, const char* tag, int id, const T* a, const char* type)
{
    const MessageInfo<T>& info = Info<T>();
    if (soap_element_begin_out(soap, tag, soap_embedded_id(soap, id, a, info.nType), type)) return SOAP_OK;
    if (info.pszResult && a->*(info.pFields[0].pString)) soap_element_result(soap, info.pszResult);
    for (int i = 0; i < info.nFields; ++i) {
        const FieldInfo<T>& f = info.pFields[i];
        if (f.pString)
            soap_out_string(soap, f.pszTag, -1, &(a->*f.pString), "");
        else
            soap_out_int(soap, f.pszTag, -1, &(a->*f.pInt), "");
    }
    soap_element_end_out(soap, tag);
    return SOAP_OK;
}

// Children come in any order; each field takes the first child of its name,
// a later one of the same name is skipped like a child of no field.
template <class T>
T* InMessage(struct soap* soap, const char* tag, T* a, const char*)
{
    const MessageInfo<T>& info = Info<T>();
    if (soap_element_begin_in(soap, tag, 0, nullptr)) return nullptr;
    a = static_cast<T*>(
        soap_class_id_enter(soap, soap->id, a, info.nType, sizeof(T), soap->type, soap->arrayType));
    if (!a) return nullptr;
    if (soap->alloced) a->soap_default(soap);
    if (!soapparts::HasOwnContent(soap)) return soapparts::ReadReference(soap, tag, a, info.nType, info.fCopy);
    bool bIntRead = false;
    auto tryField = [&](int i) {
        const FieldInfo<T>& f = info.pFields[i];
        if (f.pString)
            return soapparts::MayTryString(soap) &&
                   soap_in_string(soap, f.pszTag, &(a->*f.pString), "xsd:string") != nullptr;
        bIntRead = soapparts::MayTryOther(soap) && soap_in_int(soap, f.pszTag, &(a->*f.pInt), "xsd:int") != nullptr;
        return bIntRead;
    };
    if (!soapparts::ReadChildren(soap, info.nFields, tryField, info.pszResult)) return nullptr;
    // The int child is the one required child, enforced in strict mode.
    for (int i = 0; i < info.nFields; ++i) {
        if (info.pFields[i].pInt && !bIntRead && (soap->mode & SOAP_XML_STRICT)) {
            soap->error = SOAP_OCCURS;
            return nullptr;
        }
    }
    if (soap_element_end_in(soap, tag)) return nullptr;
    return a;
}

template <class T>
T* GetMessage(struct soap* soap, T* a, const char* tag, const char* type)
{
    return soapparts::GetValue(soap, a, tag, type, InMessage<T>);
}

template <class T>
T* InstantiateMessage(struct soap* soap, int n, size_t* size)
{
    T* p = soapparts::InstantiateOwned<T>(soap, Info<T>().nType, n, size);
    for (int i = 0; p && i < (n < 0 ? 1 : n); ++i) p[i].soap = soap;
    return p;
}

}  // namespace

// -- the tables of the 26 classes

#define NEWS_MESSAGE_INFO(T, RESULT, ...)                                                                    \
    template <>                                                                                              \
    const MessageInfo<T>& Info<T>()                                                                          \
    {                                                                                                        \
        static const FieldInfo<T> fields[] = {__VA_ARGS__ __VA_OPT__(, ){nullptr, nullptr, nullptr}};       \
        static const MessageInfo<T> info{SOAP_TYPE_##T, RESULT, fields, static_cast<int>(std::size(fields)) - 1, \
                                         soap_copy_##T};                                                     \
        return info;                                                                                         \
    }

#define NEWS_STRING(op, name) StringField("ns1:" #name, &op##Request::name)

#define NEWS_REQUEST(op, ...) NEWS_MESSAGE_INFO(op##Request, nullptr, __VA_ARGS__)

#define NEWS_RESPONSE(op) \
    NEWS_MESSAGE_INFO(op##Response, "ns1:" #op "Result", StringField("ns1:" #op "Result", &op##Response::op##Result))

namespace {

NEWS_REQUEST(ORKLoginAuthentication, NEWS_STRING(ORKLoginAuthentication, UserID),
             NEWS_STRING(ORKLoginAuthentication, Password), NEWS_STRING(ORKLoginAuthentication, BindCode))
NEWS_RESPONSE(ORKLoginAuthentication)
NEWS_REQUEST(ORKLogOutAuthentication, NEWS_STRING(ORKLogOutAuthentication, UserID))
NEWS_RESPONSE(ORKLogOutAuthentication)
NEWS_REQUEST(GetNewsContentByNewsID, NEWS_STRING(GetNewsContentByNewsID, NewsID))
NEWS_RESPONSE(GetNewsContentByNewsID)
NEWS_REQUEST(GetDaPanNewsContentByNewsID, NEWS_STRING(GetDaPanNewsContentByNewsID, NewsID))
NEWS_RESPONSE(GetDaPanNewsContentByNewsID)
NEWS_REQUEST(GetYanJiuNewsContentByNewsID, NEWS_STRING(GetYanJiuNewsContentByNewsID, NewsID))
NEWS_RESPONSE(GetYanJiuNewsContentByNewsID)
NEWS_REQUEST(GetminiF10ContentByNewsID, NEWS_STRING(GetminiF10ContentByNewsID, NewsID),
             IntField("ns1:Type", &GetminiF10ContentByNewsIDRequest::Type))
NEWS_RESPONSE(GetminiF10ContentByNewsID)
NEWS_REQUEST(Get181F9ContentByNewsID, NEWS_STRING(Get181F9ContentByNewsID, NewsID))
NEWS_RESPONSE(Get181F9ContentByNewsID)
NEWS_REQUEST(GetF9NewsContentByNewsID, NEWS_STRING(GetF9NewsContentByNewsID, NewsID),
             NEWS_STRING(GetF9NewsContentByNewsID, ClassID))
NEWS_RESPONSE(GetF9NewsContentByNewsID)
NEWS_REQUEST(GetStockHistoryNewsContentByID, NEWS_STRING(GetStockHistoryNewsContentByID, NewsID))
NEWS_RESPONSE(GetStockHistoryNewsContentByID)
NEWS_REQUEST(GetMarqueeNewsContentByNewsID, NEWS_STRING(GetMarqueeNewsContentByNewsID, NewsID))
NEWS_RESPONSE(GetMarqueeNewsContentByNewsID)
NEWS_MESSAGE_INFO(RefreshXmlFileRequest, nullptr)
NEWS_MESSAGE_INFO(RefreshXmlFileResponse, nullptr)
NEWS_REQUEST(ConvertHexToString, NEWS_STRING(ConvertHexToString, Str))
NEWS_RESPONSE(ConvertHexToString)
NEWS_REQUEST(GetGGXXContent, NEWS_STRING(GetGGXXContent, vid))
NEWS_RESPONSE(GetGGXXContent)

}  // namespace

// -- members and functions of each class

#define NEWS_MESSAGE_DEFINE(T)                                                                                   \
    int T::soap_type() const { return SOAP_TYPE_##T; }                                                           \
    void T::soap_default(struct soap* pSoap) { DefaultMessage(pSoap, this); }                                    \
    void T::soap_serialize(struct soap* pSoap) const { SerializeMessage(pSoap, this); }                          \
    int T::soap_put(struct soap* pSoap, const char* tag, const char* type) const                                 \
    {                                                                                                            \
        return PutMessage(pSoap, this, tag, type);                                                               \
    }                                                                                                            \
    int T::soap_out(struct soap* pSoap, const char* tag, int id, const char* type) const                         \
    {                                                                                                            \
        return soap_out_##T(pSoap, tag, id, this, type);                                                         \
    }                                                                                                            \
    void* T::soap_get(struct soap* pSoap, const char* tag, const char* type)                                     \
    {                                                                                                            \
        return soap_get_##T(pSoap, this, tag, type);                                                             \
    }                                                                                                            \
    void* T::soap_in(struct soap* pSoap, const char* tag, const char* type)                                      \
    {                                                                                                            \
        return soap_in_##T(pSoap, tag, this, type);                                                              \
    }                                                                                                            \
    T::~T() = default;                                                                                           \
    int soap_out_##T(struct soap* pSoap, const char* tag, int id, const T* a, const char* type)                  \
    {                                                                                                            \
        return OutMessage(pSoap, tag, id, a, type);                                                              \
    }                                                                                                            \
    T* soap_in_##T(struct soap* pSoap, const char* tag, T* a, const char* type)                                  \
    {                                                                                                            \
        return InMessage(pSoap, tag, a, type);                                                                   \
    }                                                                                                            \
    T* soap_get_##T(struct soap* pSoap, T* a, const char* tag, const char* type)                                 \
    {                                                                                                            \
        return GetMessage(pSoap, a, tag, type);                                                                  \
    }                                                                                                            \
    T* soap_new_##T(struct soap* pSoap, int n) { return soap_instantiate_##T(pSoap, n, nullptr, nullptr, nullptr); } \
    void soap_delete_##T(struct soap* pSoap, T* a) { soap_delete(pSoap, a); }                                    \
    T* soap_instantiate_##T(struct soap* pSoap, int n, const char*, const char*, size_t* size)                   \
    {                                                                                                            \
        return InstantiateMessage<T>(pSoap, n, size);                                                            \
    }                                                                                                            \
    void soap_copy_##T(struct soap*, int, int, void* p, size_t, const void* q, void**)                           \
    {                                                                                                            \
        *static_cast<T*>(p) = *static_cast<const T*>(q);                                                         \
    }

#define NEWS_MESSAGE_DEFINE_PAIR(k, op) \
    NEWS_MESSAGE_DEFINE(op##Request)    \
    NEWS_MESSAGE_DEFINE(op##Response)
NEWS_SERVICE_OPERATIONS(NEWS_MESSAGE_DEFINE_PAIR)
