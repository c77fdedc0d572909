// The provider's zip library as the bundle file uses it: a whole file
// compressed as one gzip stream, file to file. CZip compresses, CUnzip
// decompresses (plain zlib streams are read too); SwapSize does the work and
// throws CZipException on failure, which its caller catches.
#pragma once

#include "platform/CString.h"

class CFile;

class CZipException
{
public:
    explicit CZipException(const CString& strText) : m_strText(strText) {}
    // The failure text.
    CString GetString() const { return m_strText; }

private:
    CString m_strText;
};

class CMamaZip
{
public:
    // The source file (a system path) whose content is converted.
    explicit CMamaZip(const CString& strSource) : m_strSource(strSource) {}
    virtual ~CMamaZip() = default;

    // Writes the converted content of the source to the target file. The
    // target is replaced only when the whole conversion succeeded; otherwise
    // it stays as it was and CZipException is thrown.
    void SwapSize(const CString& strTarget);

protected:
    // Converts from src to dst; FALSE with the failure text on failure.
    virtual BOOL Convert(CFile& src, CFile& dst, CString& strError) = 0;

private:
    CString m_strSource;
};

class CZip : public CMamaZip
{
public:
    explicit CZip(const CString& strSource) : CMamaZip(strSource) {}

protected:
    BOOL Convert(CFile& src, CFile& dst, CString& strError) override;
};

class CUnzip : public CMamaZip
{
public:
    // nMaxOutput (0: no limit) bounds what the data may inflate to: past it
    // the decompression fails, so a small hostile file cannot fill the disk.
    explicit CUnzip(const CString& strSource, ULONGLONG nMaxOutput = 0)
        : CMamaZip(strSource), m_nMaxOutput(nMaxOutput)
    {
    }

protected:
    BOOL Convert(CFile& src, CFile& dst, CString& strError) override;

private:
    ULONGLONG m_nMaxOutput;
};
