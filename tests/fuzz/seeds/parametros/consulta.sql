SELECT * FROM T WHERE A = :A AND B = :"b c" AND C = ':x' -- :y
