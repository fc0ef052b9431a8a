/40
/80,27,"64",18
/lines, 60
/PAGELEN 72
/pagelen, 72.5
