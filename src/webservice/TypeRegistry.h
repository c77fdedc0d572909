// The type registry of the news web service's client: functions that read,
// write, register, create or delete a value when only its type id (or its
// element name) is known, and the serializers of the four basic types
// (xsd:int, xsd:byte, xsd:string, xsd:QName). The message classes, the
// envelope records and the operation wrappers call them; the SOAP runtime
// calls soap_instantiate and soap_fdelete through the pointers it is given.
#pragma once

#include <cstddef>

#include "webservice/SoapTypeIds.h"

struct soap;
struct soap_clist;

// -- dispatch by type id or element name
// Reads every independent element that follows; 0 at the end of the list.
int soap_getindependent(struct soap* soap);
// Reads the next element as whatever type its id, href, xsi:type or name
// says; the type id found goes to *type. NULL with SOAP_TAG_MISMATCH when
// nothing matches.
void* soap_getelement(struct soap* soap, int* type);
// Skips the next element (and its subtree); refuses a must-understand element,
// an element of the envelope namespace, and any element in strict mode
// outside the header.
int soap_ignore_element(struct soap* soap);
// Writes the multi-referenced values as independent elements (SOAP 1.1 with
// an encoding style only).
int soap_putindependent(struct soap* soap);
// Writes a value of any type; 0 and nothing written for an unknown id.
int soap_putelement(struct soap* soap, const void* ptr, const char* tag, int id, int type);
// Registers a value of any type for the multi-reference analysis.
void soap_markelement(struct soap* soap, const void* ptr, int type);
// Creates one context-owned object of a type; NULL for an id that names no
// creatable type.
void* soap_instantiate(struct soap* soap, int t, const char* type, const char* arrayType, size_t* n);
// Deletes an object or array that the context owns; SOAP_ERR for an id it
// does not know.
int soap_fdelete(struct soap* soap, struct soap_clist* p);
// No type of this service derives from another.
int soap_fbase(int t, int b);
// Records the object under the element's id attribute, creating it through
// soap_instantiate when none is given.
void* soap_class_id_enter(struct soap* soap, const char* id, void* p, int t, size_t n, const char* type,
                          const char* arrayType);

// -- basic types
void soap_default_byte(struct soap* soap, char* a);
void soap_default_int(struct soap* soap, int* a);
void soap_default_string(struct soap* soap, char** a);
void soap_default__QName(struct soap* soap, char** a);

void soap_serialize_string(struct soap* soap, char* const* a);
void soap_serialize__QName(struct soap* soap, char* const* a);

int soap_put_byte(struct soap* soap, const char* a, const char* tag, const char* type);
int soap_put_int(struct soap* soap, const int* a, const char* tag, const char* type);
int soap_put_string(struct soap* soap, char* const* a, const char* tag, const char* type);
int soap_put__QName(struct soap* soap, char* const* a, const char* tag, const char* type);

int soap_out_byte(struct soap* soap, const char* tag, int id, const char* a, const char* type);
int soap_out_int(struct soap* soap, const char* tag, int id, const int* a, const char* type);
int soap_out_string(struct soap* soap, const char* tag, int id, char* const* a, const char* type);
int soap_out__QName(struct soap* soap, const char* tag, int id, char* const* a, const char* type);

char* soap_get_byte(struct soap* soap, char* a, const char* tag, const char* type);
int* soap_get_int(struct soap* soap, int* a, const char* tag, const char* type);
char** soap_get_string(struct soap* soap, char** a, const char* tag, const char* type);
char** soap_get__QName(struct soap* soap, char** a, const char* tag, const char* type);

char* soap_in_byte(struct soap* soap, const char* tag, char* a, const char* type);
int* soap_in_int(struct soap* soap, const char* tag, int* a, const char* type);
char** soap_in_string(struct soap* soap, const char* tag, char** a, const char* type);
char** soap_in__QName(struct soap* soap, const char* tag, char** a, const char* type);
