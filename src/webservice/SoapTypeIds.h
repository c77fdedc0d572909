// The type ids of the news web service's client: every type it can read or
// write has one. They are internal (never in a message); the SOAP runtime
// records them with the objects it creates and hands them back to the type
// registry. The operation list below is the one order every table of the
// client follows.
#pragma once

// The thirteen operations, k = 1 to 13, in the service's order.
#define NEWS_SERVICE_OPERATIONS(X)           \
    X(1, ORKLoginAuthentication)             \
    X(2, ORKLogOutAuthentication)            \
    X(3, GetNewsContentByNewsID)             \
    X(4, GetDaPanNewsContentByNewsID)        \
    X(5, GetYanJiuNewsContentByNewsID)       \
    X(6, GetminiF10ContentByNewsID)          \
    X(7, Get181F9ContentByNewsID)            \
    X(8, GetF9NewsContentByNewsID)           \
    X(9, GetStockHistoryNewsContentByID)     \
    X(10, GetMarqueeNewsContentByNewsID)     \
    X(11, RefreshXmlFile)                    \
    X(12, ConvertHexToString)                \
    X(13, GetGGXXContent)

enum : int {
    SOAP_TYPE_int = 1,
    SOAP_TYPE_byte = 2,
    SOAP_TYPE_string = 3,
    SOAP_TYPE__QName = 5,
#define NEWS_SERVICE_TYPE_IDS(k, op)                  \
    SOAP_TYPE_##op##Request = 4 + 2 * (k),            \
    SOAP_TYPE_##op##Response = 5 + 2 * (k),           \
    SOAP_TYPE_PointerTo##op##Request = 30 + 4 * (k),  \
    SOAP_TYPE_PointerTo##op##Response = 31 + 4 * (k), \
    SOAP_TYPE_##op##Wrapper = 33 + 4 * (k),           \
    SOAP_TYPE_##op##Wrapper2 = 85 + 2 * (k),
    NEWS_SERVICE_OPERATIONS(NEWS_SERVICE_TYPE_IDS)
#undef NEWS_SERVICE_TYPE_IDS
    SOAP_TYPE_SOAP_ENV__Header = 114,
    SOAP_TYPE_SOAP_ENV__Code = 115,
    SOAP_TYPE_PointerToSOAP_ENV__Code = 116,
    SOAP_TYPE_SOAP_ENV__Detail = 117,
    SOAP_TYPE_SOAP_ENV__Reason = 118,
    SOAP_TYPE_SOAP_ENV__Fault = 119,
    SOAP_TYPE_PointerToSOAP_ENV__Detail = 120,
    SOAP_TYPE_PointerToSOAP_ENV__Reason = 121,
};
