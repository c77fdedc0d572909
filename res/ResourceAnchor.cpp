// The resource library's own object; the pictures are compiled in beside it.
int TvorkResourceAnchor()
{
    return 0;
}
