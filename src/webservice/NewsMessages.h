// The 26 message classes of the news web service: one request and one
// response class per operation, one field per child element, each written
// as a literal element of the service namespace and read back through the
// SOAP runtime. Objects are the caller's (on its stack or heap) or the
// context's (created while reading, deleted when the context releases them).
// A message never owns the strings its fields point to: strings read from a
// reply live in the context's memory until the caller ends the context.
#pragma once

#include <cstddef>

#include "webservice/SoapTypeIds.h"

struct soap;

// What every message class holds after its fields: the context that last
// defaulted or created it, and the serializer operations in their slot order.
#define NEWS_MESSAGE_MEMBERS(T)                                                              \
    struct soap* soap = nullptr;                                                             \
    T() = default;                                                                           \
    T(const T&) = default;                                                                   \
    T& operator=(const T&) = default;                                                        \
    virtual int soap_type() const;                                                           \
    virtual void soap_default(struct soap* pSoap);                                           \
    virtual void soap_serialize(struct soap* pSoap) const;                                   \
    virtual int soap_put(struct soap* pSoap, const char* tag, const char* type) const;       \
    virtual int soap_out(struct soap* pSoap, const char* tag, int id, const char* type) const; \
    virtual void* soap_get(struct soap* pSoap, const char* tag, const char* type);           \
    virtual void* soap_in(struct soap* pSoap, const char* tag, const char* type);            \
    virtual ~T()

// The serializer functions of a message class, named as the generator names
// them (soap_<action>_<class>).
#define NEWS_MESSAGE_FUNCTIONS(T)                                                                         \
    int soap_out_##T(struct soap* pSoap, const char* tag, int id, const T* a, const char* type);          \
    T* soap_in_##T(struct soap* pSoap, const char* tag, T* a, const char* type);                          \
    T* soap_get_##T(struct soap* pSoap, T* a, const char* tag, const char* type);                         \
    T* soap_new_##T(struct soap* pSoap, int n = -1);                                                      \
    void soap_delete_##T(struct soap* pSoap, T* a);                                                       \
    T* soap_instantiate_##T(struct soap* pSoap, int n, const char* type, const char* arrayType, size_t* size); \
    void soap_copy_##T(struct soap* pSoap, int st, int tt, void* p, size_t index, const void* q, void** x);

// "ns1:ORKLoginAuthentication"
class ORKLoginAuthenticationRequest
{
public:
    char* UserID = nullptr;
    char* Password = nullptr;
    char* BindCode = nullptr;
    NEWS_MESSAGE_MEMBERS(ORKLoginAuthenticationRequest);
};
NEWS_MESSAGE_FUNCTIONS(ORKLoginAuthenticationRequest)

// "ns1:ORKLoginAuthenticationResponse"
class ORKLoginAuthenticationResponse
{
public:
    char* ORKLoginAuthenticationResult = nullptr;
    NEWS_MESSAGE_MEMBERS(ORKLoginAuthenticationResponse);
};
NEWS_MESSAGE_FUNCTIONS(ORKLoginAuthenticationResponse)

// "ns1:ORKLogOutAuthentication"
class ORKLogOutAuthenticationRequest
{
public:
    char* UserID = nullptr;
    NEWS_MESSAGE_MEMBERS(ORKLogOutAuthenticationRequest);
};
NEWS_MESSAGE_FUNCTIONS(ORKLogOutAuthenticationRequest)

// "ns1:ORKLogOutAuthenticationResponse"
class ORKLogOutAuthenticationResponse
{
public:
    char* ORKLogOutAuthenticationResult = nullptr;
    NEWS_MESSAGE_MEMBERS(ORKLogOutAuthenticationResponse);
};
NEWS_MESSAGE_FUNCTIONS(ORKLogOutAuthenticationResponse)

// "ns1:GetNewsContentByNewsID"
class GetNewsContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    NEWS_MESSAGE_MEMBERS(GetNewsContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetNewsContentByNewsIDRequest)

// "ns1:GetNewsContentByNewsIDResponse"
class GetNewsContentByNewsIDResponse
{
public:
    char* GetNewsContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetNewsContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetNewsContentByNewsIDResponse)

// "ns1:GetDaPanNewsContentByNewsID"
class GetDaPanNewsContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    NEWS_MESSAGE_MEMBERS(GetDaPanNewsContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetDaPanNewsContentByNewsIDRequest)

// "ns1:GetDaPanNewsContentByNewsIDResponse"
class GetDaPanNewsContentByNewsIDResponse
{
public:
    char* GetDaPanNewsContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetDaPanNewsContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetDaPanNewsContentByNewsIDResponse)

// "ns1:GetYanJiuNewsContentByNewsID"
class GetYanJiuNewsContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    NEWS_MESSAGE_MEMBERS(GetYanJiuNewsContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetYanJiuNewsContentByNewsIDRequest)

// "ns1:GetYanJiuNewsContentByNewsIDResponse"
class GetYanJiuNewsContentByNewsIDResponse
{
public:
    char* GetYanJiuNewsContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetYanJiuNewsContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetYanJiuNewsContentByNewsIDResponse)

// "ns1:GetminiF10ContentByNewsID"
class GetminiF10ContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    int Type = 0;
    NEWS_MESSAGE_MEMBERS(GetminiF10ContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetminiF10ContentByNewsIDRequest)

// "ns1:GetminiF10ContentByNewsIDResponse"
class GetminiF10ContentByNewsIDResponse
{
public:
    char* GetminiF10ContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetminiF10ContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetminiF10ContentByNewsIDResponse)

// "ns1:Get181F9ContentByNewsID"
class Get181F9ContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    NEWS_MESSAGE_MEMBERS(Get181F9ContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(Get181F9ContentByNewsIDRequest)

// "ns1:Get181F9ContentByNewsIDResponse"
class Get181F9ContentByNewsIDResponse
{
public:
    char* Get181F9ContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(Get181F9ContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(Get181F9ContentByNewsIDResponse)

// "ns1:GetF9NewsContentByNewsID"
class GetF9NewsContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    char* ClassID = nullptr;
    NEWS_MESSAGE_MEMBERS(GetF9NewsContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetF9NewsContentByNewsIDRequest)

// "ns1:GetF9NewsContentByNewsIDResponse"
class GetF9NewsContentByNewsIDResponse
{
public:
    char* GetF9NewsContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetF9NewsContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetF9NewsContentByNewsIDResponse)

// "ns1:GetStockHistoryNewsContentByID"
class GetStockHistoryNewsContentByIDRequest
{
public:
    char* NewsID = nullptr;
    NEWS_MESSAGE_MEMBERS(GetStockHistoryNewsContentByIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetStockHistoryNewsContentByIDRequest)

// "ns1:GetStockHistoryNewsContentByIDResponse"
class GetStockHistoryNewsContentByIDResponse
{
public:
    char* GetStockHistoryNewsContentByIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetStockHistoryNewsContentByIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetStockHistoryNewsContentByIDResponse)

// "ns1:GetMarqueeNewsContentByNewsID"
class GetMarqueeNewsContentByNewsIDRequest
{
public:
    char* NewsID = nullptr;
    NEWS_MESSAGE_MEMBERS(GetMarqueeNewsContentByNewsIDRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetMarqueeNewsContentByNewsIDRequest)

// "ns1:GetMarqueeNewsContentByNewsIDResponse"
class GetMarqueeNewsContentByNewsIDResponse
{
public:
    char* GetMarqueeNewsContentByNewsIDResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetMarqueeNewsContentByNewsIDResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetMarqueeNewsContentByNewsIDResponse)

// "ns1:RefreshXmlFile"
class RefreshXmlFileRequest
{
public:
    NEWS_MESSAGE_MEMBERS(RefreshXmlFileRequest);
};
NEWS_MESSAGE_FUNCTIONS(RefreshXmlFileRequest)

// "ns1:RefreshXmlFileResponse"
class RefreshXmlFileResponse
{
public:
    NEWS_MESSAGE_MEMBERS(RefreshXmlFileResponse);
};
NEWS_MESSAGE_FUNCTIONS(RefreshXmlFileResponse)

// "ns1:ConvertHexToString"
class ConvertHexToStringRequest
{
public:
    char* Str = nullptr;
    NEWS_MESSAGE_MEMBERS(ConvertHexToStringRequest);
};
NEWS_MESSAGE_FUNCTIONS(ConvertHexToStringRequest)

// "ns1:ConvertHexToStringResponse"
class ConvertHexToStringResponse
{
public:
    char* ConvertHexToStringResult = nullptr;
    NEWS_MESSAGE_MEMBERS(ConvertHexToStringResponse);
};
NEWS_MESSAGE_FUNCTIONS(ConvertHexToStringResponse)

// "ns1:GetGGXXContent"
class GetGGXXContentRequest
{
public:
    char* vid = nullptr;
    NEWS_MESSAGE_MEMBERS(GetGGXXContentRequest);
};
NEWS_MESSAGE_FUNCTIONS(GetGGXXContentRequest)

// "ns1:GetGGXXContentResponse"
class GetGGXXContentResponse
{
public:
    char* GetGGXXContentResult = nullptr;
    NEWS_MESSAGE_MEMBERS(GetGGXXContentResponse);
};
NEWS_MESSAGE_FUNCTIONS(GetGGXXContentResponse)
