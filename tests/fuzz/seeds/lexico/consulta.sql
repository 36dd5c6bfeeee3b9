SELECT EMP_NO, 'a''b' /* c
*/ FROM EMPLOYEE -- fim
WHERE x = 1.5e3 AND y = "q\"z" # n
